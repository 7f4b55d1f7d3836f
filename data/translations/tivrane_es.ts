<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>BeforeQt</name>
    <message>
        <source>%1 more messages from Qt left out</source>
        <translation>%1 mensajes más de Qt omitidos</translation>
    </message>
    <message>
        <source>cannot start: %1</source>
        <translation>no se puede iniciar: %1</translation>
    </message>
    <message>
        <source>lost the connection to the display</source>
        <translation>se perdió la conexión con la pantalla</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tivrane plays the frames %1 to %2 from the folder it is started in.</source>
        <translation>Tivrane reproduce los fotogramas %1 a %2 de la carpeta en la que se inicia.</translation>
    </message>
</context>
<context>
    <name>PictureFile</name>
    <message>
        <source>no such file</source>
        <translation>no existe el archivo</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permiso denegado</translation>
    </message>
    <message>
        <source>is a directory</source>
        <translation>es una carpeta</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>held by another program</source>
        <translation>retenido por otro programa</translation>
    </message>
    <message>
        <source>a file of the kernel&apos;s, which gives no size</source>
        <translation>un archivo del núcleo, que no indica su tamaño</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>memoria insuficiente</translation>
    </message>
    <message>
        <source>cannot open picture &quot;%1&quot;: %2</source>
        <translation>no se puede abrir la imagen &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>the folder is gone</source>
        <translation>la carpeta ya no existe</translation>
    </message>
    <message>
        <source>cannot open picture &quot;%1&quot; in %2: %3</source>
        <translation>no se puede abrir la imagen &quot;%1&quot; en %2: %3</translation>
    </message>
    <message>
        <source>cannot open picture &quot;%1&quot; in a folder whose path cannot be read: %2</source>
        <translation>no se puede abrir la imagen &quot;%1&quot; en una carpeta cuya ruta no se puede leer: %2</translation>
    </message>
</context>
<context>
    <name>PictureWindow</name>
    <message>
        <source>%1 animation</source>
        <translation>animación de %1</translation>
    </message>
</context>
<context>
    <name>bmp</name>
    <message>
        <source>a %1 file, not a BMP file</source>
        <translation>un archivo %1, no un archivo BMP</translation>
    </message>
    <message>
        <source>not a BMP file</source>
        <translation>no es un archivo BMP</translation>
    </message>
    <message>
        <source>unsupported compression (%1) for %2 bits per pixel</source>
        <translation>compresión no admitida (%1) para %2 bits por píxel</translation>
    </message>
    <message>
        <source>unsupported bit count (%1)</source>
        <translation>profundidad de bits no admitida (%1)</translation>
    </message>
    <message>
        <source>unsupported compression (%1)</source>
        <translation>compresión no admitida (%1)</translation>
    </message>
    <message>
        <source>file is truncated</source>
        <translation>el archivo está truncado</translation>
    </message>
    <message>
        <source>picture too large (%1 x %2)</source>
        <translation>imagen demasiado grande (%1 x %2)</translation>
    </message>
    <message>
        <source>file is empty</source>
        <translation>el archivo está vacío</translation>
    </message>
    <message>
        <source>unsupported header size (%1 bytes)</source>
        <translation>tamaño de cabecera no admitido (%1 bytes)</translation>
    </message>
    <message>
        <source>unsupported plane count (%1)</source>
        <translation>número de planos no admitido (%1)</translation>
    </message>
    <message>
        <source>bad width (%1)</source>
        <translation>anchura no válida (%1)</translation>
    </message>
    <message>
        <source>bad height (0)</source>
        <translation>altura no válida (0)</translation>
    </message>
    <message>
        <source>pixel data starts past the end of the file</source>
        <translation>los datos de píxeles empiezan después del final del archivo</translation>
    </message>
    <message>
        <source>palette is missing</source>
        <translation>falta la paleta</translation>
    </message>
    <message>
        <source>embedded %1 is %2 x %3, its header says %4 x %5</source>
        <translation>el %1 incrustado mide %2 x %3, su cabecera dice %4 x %5</translation>
    </message>
    <message>
        <source>embedded %1 stream is too large</source>
        <translation>el flujo %1 incrustado es demasiado grande</translation>
    </message>
    <message>
        <source>embedded stream is not PNG</source>
        <translation>el flujo incrustado no es PNG</translation>
    </message>
    <message>
        <source>embedded PNG stream has no header</source>
        <translation>el flujo PNG incrustado no tiene cabecera</translation>
    </message>
    <message>
        <source>embedded PNG stream is truncated</source>
        <translation>el flujo PNG incrustado está truncado</translation>
    </message>
    <message>
        <source>embedded PNG has too many chunks (more than %1)</source>
        <translation>el PNG incrustado tiene demasiados fragmentos (más de %1)</translation>
    </message>
    <message>
        <source>embedded PNG holds more data than its pixels need</source>
        <translation>el PNG incrustado contiene más datos de los que necesitan sus píxeles</translation>
    </message>
    <message>
        <source>embedded PNG has too much metadata (more than %1 MiB)</source>
        <translation>el PNG incrustado tiene demasiados metadatos (más de %1 MiB)</translation>
    </message>
    <message>
        <source>embedded JPEG stream has no frame header</source>
        <translation>el flujo JPEG incrustado no tiene cabecera de cuadro</translation>
    </message>
    <message>
        <source>embedded JPEG is arithmetic-coded</source>
        <translation>el JPEG incrustado usa codificación aritmética</translation>
    </message>
    <message>
        <source>embedded JPEG has %1 colour components</source>
        <translation>el JPEG incrustado tiene %1 componentes de color</translation>
    </message>
    <message>
        <source>embedded stream is not JPEG</source>
        <translation>el flujo incrustado no es JPEG</translation>
    </message>
    <message>
        <source>embedded JPEG has too much metadata (more than %1 MiB)</source>
        <translation>el JPEG incrustado tiene demasiados metadatos (más de %1 MiB)</translation>
    </message>
    <message>
        <source>embedded JPEG has too many scans (more than %1)</source>
        <translation>el JPEG incrustado tiene demasiados barridos (más de %1)</translation>
    </message>
    <message>
        <source>embedded JPEG holds more data than its pixels need</source>
        <translation>el JPEG incrustado contiene más datos de los que necesitan sus píxeles</translation>
    </message>
    <message>
        <source>cannot decode the embedded %1 stream</source>
        <translation>no se puede decodificar el flujo %1 incrustado</translation>
    </message>
    <message>
        <source>Huffman data ends before the last row</source>
        <translation>los datos Huffman terminan antes de la última fila</translation>
    </message>
    <message>
        <source>bad Huffman code</source>
        <translation>código Huffman no válido</translation>
    </message>
    <message>
        <source>Huffman code runs past a row</source>
        <translation>un código Huffman sobrepasa el final de una fila</translation>
    </message>
    <message>
        <source>embedded %1 would take too long to decode</source>
        <translation>decodificar el flujo %1 incrustado llevaría demasiado tiempo</translation>
    </message>
</context>
</TS>
