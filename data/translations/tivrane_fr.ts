<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>BeforeQt</name>
    <message>
        <source>%1 more messages from Qt left out</source>
        <translation>%1 autres messages de Qt omis</translation>
    </message>
    <message>
        <source>cannot start: %1</source>
        <translation>impossible de démarrer : %1</translation>
    </message>
    <message>
        <source>lost the connection to the display</source>
        <translation>connexion à l&apos;écran perdue</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tivrane plays the frames %1 to %2 from the folder it is started in.</source>
        <translation>Tivrane joue les images %1 à %2 du dossier dans lequel il est lancé.</translation>
    </message>
</context>
<context>
    <name>PictureFile</name>
    <message>
        <source>no such file</source>
        <translation>fichier introuvable</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permission refusée</translation>
    </message>
    <message>
        <source>is a directory</source>
        <translation>est un dossier</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>held by another program</source>
        <translation>tenu par un autre programme</translation>
    </message>
    <message>
        <source>a file of the kernel&apos;s, which gives no size</source>
        <translation>un fichier du noyau, qui ne donne pas de taille</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>mémoire insuffisante</translation>
    </message>
    <message>
        <source>cannot open picture &quot;%1&quot;: %2</source>
        <translation>impossible d&apos;ouvrir l&apos;image &quot;%1&quot; : %2</translation>
    </message>
    <message>
        <source>the folder is gone</source>
        <translation>le dossier a disparu</translation>
    </message>
    <message>
        <source>cannot open picture &quot;%1&quot; in %2: %3</source>
        <translation>impossible d&apos;ouvrir l&apos;image &quot;%1&quot; dans %2 : %3</translation>
    </message>
    <message>
        <source>cannot open picture &quot;%1&quot; in a folder whose path cannot be read: %2</source>
        <translation>impossible d&apos;ouvrir l&apos;image &quot;%1&quot; dans un dossier dont le chemin est illisible : %2</translation>
    </message>
</context>
<context>
    <name>PictureWindow</name>
    <message>
        <source>%1 animation</source>
        <translation>animation %1</translation>
    </message>
</context>
<context>
    <name>bmp</name>
    <message>
        <source>a %1 file, not a BMP file</source>
        <translation>un fichier %1, pas un fichier BMP</translation>
    </message>
    <message>
        <source>not a BMP file</source>
        <translation>pas un fichier BMP</translation>
    </message>
    <message>
        <source>unsupported compression (%1) for %2 bits per pixel</source>
        <translation>compression non prise en charge (%1) pour %2 bits par pixel</translation>
    </message>
    <message>
        <source>unsupported bit count (%1)</source>
        <translation>nombre de bits non pris en charge (%1)</translation>
    </message>
    <message>
        <source>unsupported compression (%1)</source>
        <translation>compression non prise en charge (%1)</translation>
    </message>
    <message>
        <source>file is truncated</source>
        <translation>fichier tronqué</translation>
    </message>
    <message>
        <source>picture too large (%1 x %2)</source>
        <translation>image trop grande (%1 x %2)</translation>
    </message>
    <message>
        <source>file is empty</source>
        <translation>fichier vide</translation>
    </message>
    <message>
        <source>unsupported header size (%1 bytes)</source>
        <translation>taille d&apos;en-tête non prise en charge (%1 octets)</translation>
    </message>
    <message>
        <source>unsupported plane count (%1)</source>
        <translation>nombre de plans non pris en charge (%1)</translation>
    </message>
    <message>
        <source>bad width (%1)</source>
        <translation>largeur invalide (%1)</translation>
    </message>
    <message>
        <source>bad height (0)</source>
        <translation>hauteur invalide (0)</translation>
    </message>
    <message>
        <source>pixel data starts past the end of the file</source>
        <translation>les données des pixels commencent après la fin du fichier</translation>
    </message>
    <message>
        <source>palette is missing</source>
        <translation>palette manquante</translation>
    </message>
    <message>
        <source>embedded %1 is %2 x %3, its header says %4 x %5</source>
        <translation>le %1 incorporé fait %2 x %3, son en-tête indique %4 x %5</translation>
    </message>
    <message>
        <source>embedded %1 stream is too large</source>
        <translation>flux %1 incorporé trop grand</translation>
    </message>
    <message>
        <source>embedded stream is not PNG</source>
        <translation>le flux incorporé n&apos;est pas du PNG</translation>
    </message>
    <message>
        <source>embedded PNG stream has no header</source>
        <translation>le flux PNG incorporé n&apos;a pas d&apos;en-tête</translation>
    </message>
    <message>
        <source>embedded PNG stream is truncated</source>
        <translation>flux PNG incorporé tronqué</translation>
    </message>
    <message>
        <source>embedded PNG has too many chunks (more than %1)</source>
        <translation>le PNG incorporé a trop de blocs (plus de %1)</translation>
    </message>
    <message>
        <source>embedded PNG holds more data than its pixels need</source>
        <translation>le PNG incorporé contient plus de données que ses pixels n&apos;en demandent</translation>
    </message>
    <message>
        <source>embedded PNG has too much metadata (more than %1 MiB)</source>
        <translation>le PNG incorporé a trop de métadonnées (plus de %1 Mio)</translation>
    </message>
    <message>
        <source>embedded JPEG stream has no frame header</source>
        <translation>le flux JPEG incorporé n&apos;a pas d&apos;en-tête de trame</translation>
    </message>
    <message>
        <source>embedded JPEG is arithmetic-coded</source>
        <translation>le JPEG incorporé est à codage arithmétique</translation>
    </message>
    <message>
        <source>embedded JPEG has %1 colour components</source>
        <translation>le JPEG incorporé a %1 composantes de couleur</translation>
    </message>
    <message>
        <source>embedded stream is not JPEG</source>
        <translation>le flux incorporé n&apos;est pas du JPEG</translation>
    </message>
    <message>
        <source>embedded JPEG has too much metadata (more than %1 MiB)</source>
        <translation>le JPEG incorporé a trop de métadonnées (plus de %1 Mio)</translation>
    </message>
    <message>
        <source>embedded JPEG has too many scans (more than %1)</source>
        <translation>le JPEG incorporé a trop de passes (plus de %1)</translation>
    </message>
    <message>
        <source>embedded JPEG holds more data than its pixels need</source>
        <translation>le JPEG incorporé contient plus de données que ses pixels n&apos;en demandent</translation>
    </message>
    <message>
        <source>cannot decode the embedded %1 stream</source>
        <translation>impossible de décoder le flux %1 incorporé</translation>
    </message>
    <message>
        <source>Huffman data ends before the last row</source>
        <translation>les données Huffman s’arrêtent avant la dernière ligne</translation>
    </message>
    <message>
        <source>bad Huffman code</source>
        <translation>code Huffman invalide</translation>
    </message>
    <message>
        <source>Huffman code runs past a row</source>
        <translation>un code Huffman dépasse la fin d’une ligne</translation>
    </message>
    <message>
        <source>embedded %1 would take too long to decode</source>
        <translation>le décodage du flux %1 incorporé prendrait trop de temps</translation>
    </message>
</context>
</TS>
