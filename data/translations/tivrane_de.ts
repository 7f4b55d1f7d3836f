<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>BeforeQt</name>
    <message>
        <source>%1 more messages from Qt left out</source>
        <translation>%1 weitere Meldungen von Qt ausgelassen</translation>
    </message>
    <message>
        <source>cannot start: %1</source>
        <translation>kann nicht starten: %1</translation>
    </message>
    <message>
        <source>lost the connection to the display</source>
        <translation>die Verbindung zur Anzeige ist verloren</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tivrane plays the frames %1 to %2 from the folder it is started in.</source>
        <translation>Tivrane spielt die Bilder %1 bis %2 aus dem Ordner ab, in dem es gestartet wird.</translation>
    </message>
</context>
<context>
    <name>PictureFile</name>
    <message>
        <source>no such file</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>is a directory</source>
        <translation>ist ein Ordner</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>held by another program</source>
        <translation>von einem anderen Programm belegt</translation>
    </message>
    <message>
        <source>a file of the kernel&apos;s, which gives no size</source>
        <translation>eine Datei des Kernels, die keine Größe angibt</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>cannot open picture &quot;%1&quot;: %2</source>
        <translation>Bild &quot;%1&quot; kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>the folder is gone</source>
        <translation>der Ordner existiert nicht mehr</translation>
    </message>
    <message>
        <source>cannot open picture &quot;%1&quot; in %2: %3</source>
        <translation>Bild &quot;%1&quot; in %2 kann nicht geöffnet werden: %3</translation>
    </message>
    <message>
        <source>cannot open picture &quot;%1&quot; in a folder whose path cannot be read: %2</source>
        <translation>Bild &quot;%1&quot; in einem Ordner, dessen Pfad nicht lesbar ist, kann nicht geöffnet werden: %2</translation>
    </message>
</context>
<context>
    <name>PictureWindow</name>
    <message>
        <source>%1 animation</source>
        <translation>%1-Animation</translation>
    </message>
</context>
<context>
    <name>bmp</name>
    <message>
        <source>a %1 file, not a BMP file</source>
        <translation>eine %1-Datei, keine BMP-Datei</translation>
    </message>
    <message>
        <source>not a BMP file</source>
        <translation>keine BMP-Datei</translation>
    </message>
    <message>
        <source>unsupported compression (%1) for %2 bits per pixel</source>
        <translation>nicht unterstützte Kompression (%1) bei %2 Bit pro Pixel</translation>
    </message>
    <message>
        <source>unsupported bit count (%1)</source>
        <translation>nicht unterstützte Farbtiefe (%1)</translation>
    </message>
    <message>
        <source>unsupported compression (%1)</source>
        <translation>nicht unterstützte Kompression (%1)</translation>
    </message>
    <message>
        <source>file is truncated</source>
        <translation>Datei ist abgeschnitten</translation>
    </message>
    <message>
        <source>picture too large (%1 x %2)</source>
        <translation>Bild zu groß (%1 x %2)</translation>
    </message>
    <message>
        <source>file is empty</source>
        <translation>Datei ist leer</translation>
    </message>
    <message>
        <source>unsupported header size (%1 bytes)</source>
        <translation>nicht unterstützte Kopfgröße (%1 Bytes)</translation>
    </message>
    <message>
        <source>unsupported plane count (%1)</source>
        <translation>nicht unterstützte Ebenenzahl (%1)</translation>
    </message>
    <message>
        <source>bad width (%1)</source>
        <translation>ungültige Breite (%1)</translation>
    </message>
    <message>
        <source>bad height (0)</source>
        <translation>ungültige Höhe (0)</translation>
    </message>
    <message>
        <source>pixel data starts past the end of the file</source>
        <translation>Pixeldaten beginnen hinter dem Dateiende</translation>
    </message>
    <message>
        <source>palette is missing</source>
        <translation>Palette fehlt</translation>
    </message>
    <message>
        <source>embedded %1 is %2 x %3, its header says %4 x %5</source>
        <translation>eingebettetes %1 ist %2 x %3, sein Kopf sagt %4 x %5</translation>
    </message>
    <message>
        <source>embedded %1 stream is too large</source>
        <translation>eingebetteter %1-Datenstrom ist zu groß</translation>
    </message>
    <message>
        <source>embedded stream is not PNG</source>
        <translation>eingebetteter Datenstrom ist kein PNG</translation>
    </message>
    <message>
        <source>embedded PNG stream has no header</source>
        <translation>eingebetteter PNG-Datenstrom hat keinen Kopf</translation>
    </message>
    <message>
        <source>embedded PNG stream is truncated</source>
        <translation>eingebetteter PNG-Datenstrom ist abgeschnitten</translation>
    </message>
    <message>
        <source>embedded PNG has too many chunks (more than %1)</source>
        <translation>eingebettetes PNG hat zu viele Blöcke (mehr als %1)</translation>
    </message>
    <message>
        <source>embedded PNG holds more data than its pixels need</source>
        <translation>eingebettetes PNG enthält mehr Daten, als seine Pixel brauchen</translation>
    </message>
    <message>
        <source>embedded PNG has too much metadata (more than %1 MiB)</source>
        <translation>eingebettetes PNG hat zu viele Metadaten (mehr als %1 MiB)</translation>
    </message>
    <message>
        <source>embedded JPEG stream has no frame header</source>
        <translation>eingebetteter JPEG-Datenstrom hat keinen Frame-Kopf</translation>
    </message>
    <message>
        <source>embedded JPEG is arithmetic-coded</source>
        <translation>eingebettetes JPEG ist arithmetisch kodiert</translation>
    </message>
    <message>
        <source>embedded JPEG has %1 colour components</source>
        <translation>eingebettetes JPEG hat %1 Farbkomponenten</translation>
    </message>
    <message>
        <source>embedded stream is not JPEG</source>
        <translation>eingebetteter Datenstrom ist kein JPEG</translation>
    </message>
    <message>
        <source>embedded JPEG has too much metadata (more than %1 MiB)</source>
        <translation>eingebettetes JPEG hat zu viele Metadaten (mehr als %1 MiB)</translation>
    </message>
    <message>
        <source>embedded JPEG has too many scans (more than %1)</source>
        <translation>eingebettetes JPEG hat zu viele Scans (mehr als %1)</translation>
    </message>
    <message>
        <source>embedded JPEG holds more data than its pixels need</source>
        <translation>eingebettetes JPEG enthält mehr Daten, als seine Pixel brauchen</translation>
    </message>
    <message>
        <source>cannot decode the embedded %1 stream</source>
        <translation>der eingebettete %1-Datenstrom kann nicht dekodiert werden</translation>
    </message>
    <message>
        <source>Huffman data ends before the last row</source>
        <translation>Huffman-Daten enden vor der letzten Zeile</translation>
    </message>
    <message>
        <source>bad Huffman code</source>
        <translation>ungültiger Huffman-Code</translation>
    </message>
    <message>
        <source>Huffman code runs past a row</source>
        <translation>Huffman-Code reicht über das Ende einer Zeile hinaus</translation>
    </message>
    <message>
        <source>embedded %1 would take too long to decode</source>
        <translation>das Dekodieren des eingebetteten %1-Datenstroms würde zu lange dauern</translation>
    </message>
</context>
</TS>
