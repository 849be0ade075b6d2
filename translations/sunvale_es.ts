<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Sunvale</name>
    <message>
        <source>"%1" is not a finite number.</source>
        <translation>«%1» no es un número finito.</translation>
    </message>
    <message>
        <source>"%1" is not a number.</source>
        <translation>«%1» no es un número.</translation>
    </message>
    <message>
        <source>%1 could not be created. Make it yourself and copy your font files there.</source>
        <translation>No se pudo crear %1. Créala tú y copia allí tus archivos de fuentes.</translation>
    </message>
    <message>
        <source>%1 could not be started.</source>
        <translation>No se pudo iniciar %1.</translation>
    </message>
    <message>
        <source>%1 is not available on this computer.</source>
        <translation>%1 no está disponible en este equipo.</translation>
    </message>
    <message>
        <source>%1 needs three numbers.</source>
        <translation>%1 necesita tres números.</translation>
    </message>
    <message>
        <source>1. Open the fonts folder with the button above, or find it in your file manager.

2. Copy or drag "***.ttf" or "***.otf" font files into it; folders inside it are searched too.

-&gt;Restart "Sunvale"

Your fonts are then listed under My Fonts.</source>
        <translation>1. Abre la carpeta de fuentes con el botón de arriba o búscala en tu gestor de archivos.

2. Copia o arrastra a ella archivos de fuentes «***.ttf» u «***.otf»; también se buscan las subcarpetas.

-&gt;Reinicia «Sunvale»

Tus fuentes aparecerán en Mis fuentes.</translation>
    </message>
    <message>
        <source>Accept the crop, or an alert's default button</source>
        <translation>Aceptar el recorte, o el botón predeterminado de un aviso</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>Álbumes</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todas</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Ángulo</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Aqua</translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation>Teclas de flecha</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Bronze</source>
        <translation>Bronce</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Cancel the crop, the picker, the text panel or an alert</source>
        <translation>Cancelar el recorte, el selector, el panel de texto o un aviso</translation>
    </message>
    <message>
        <source>Canceled!</source>
        <translation>¡Cancelado!</translation>
    </message>
    <message>
        <source>Clarify</source>
        <translation>Claridad</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Collages in a few taps</source>
        <translation>Collages en pocos toques</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>Colour tables</source>
        <translation>Tablas de color</translation>
    </message>
    <message>
        <source>Copied!</source>
        <translation>¡Copiado!</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Created by #Sunvale#</source>
        <translation>Creado con #Sunvale#</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Recortar</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Ctrl+Q, Ctrl+W</source>
        <translation>Ctrl+Q, Ctrl+W</translation>
    </message>
    <message>
        <source>Ctrl+S, Ctrl+C, Ctrl+P</source>
        <translation>Ctrl+S, Ctrl+C, Ctrl+P</translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z, Ctrl+Y</source>
        <translation>Ctrl+Shift+Z, Ctrl+Y</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>DOMAIN_MIN must be below DOMAIN_MAX in every channel.</source>
        <translation>DOMAIN_MIN debe ser menor que DOMAIN_MAX en cada canal.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Dusk</source>
        <translation>Atardecer</translation>
    </message>
    <message>
        <source>Edit Text</source>
        <translation>Editar texto</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Efectos</translation>
    </message>
    <message>
        <source>Elegant</source>
        <translation>Elegante</translation>
    </message>
    <message>
        <source>Escape</source>
        <translation>Escape</translation>
    </message>
    <message>
        <source>F1, ?</source>
        <translation>F1, ?</translation>
    </message>
    <message>
        <source>Facebook</source>
        <translation>Facebook</translation>
    </message>
    <message>
        <source>Faded</source>
        <translation>Desvaído</translation>
    </message>
    <message>
        <source>Failed!</source>
        <translation>¡Error!</translation>
    </message>
    <message>
        <source>Fashion</source>
        <translation>Moda</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>Película</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filtros</translation>
    </message>
    <message>
        <source>Fonts Preview</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>Frames and borders for your photos</source>
        <translation>Marcos y bordes para tus fotos</translation>
    </message>
    <message>
        <source>Fresh</source>
        <translation>Fresco</translation>
    </message>
    <message>
        <source>Haze</source>
        <translation>Bruma</translation>
    </message>
    <message>
        <source>Holiday</source>
        <translation>Vacaciones</translation>
    </message>
    <message>
        <source>How To Install Fonts</source>
        <translation>Cómo instalar fuentes</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Tono</translation>
    </message>
    <message>
        <source>IceBlue</source>
        <translation>Azul hielo</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importar</translation>
    </message>
    <message>
        <source>Import Filter</source>
        <translation>Importar filtro</translation>
    </message>
    <message>
        <source>Instagram</source>
        <translation>Instagram</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Teclas</translation>
    </message>
    <message>
        <source>LUT_3D_INPUT_RANGE needs two numbers.</source>
        <translation>LUT_3D_INPUT_RANGE necesita dos números.</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE %1 is outside %2 to %3.</source>
        <translation>LUT_3D_SIZE %1 está fuera de %2 a %3.</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE is given twice.</source>
        <translation>LUT_3D_SIZE aparece dos veces.</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE needs one whole number.</source>
        <translation>LUT_3D_SIZE necesita un número entero.</translation>
    </message>
    <message>
        <source>Laguna</source>
        <translation>Laguna</translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation>Línea %1: %2</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Cargando…</translation>
    </message>
    <message>
        <source>Mail</source>
        <translation>Correo</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Recuerdo</translation>
    </message>
    <message>
        <source>Mild</source>
        <translation>Suave</translation>
    </message>
    <message>
        <source>Moments</source>
        <translation>Momentos</translation>
    </message>
    <message>
        <source>Move between the console's controls</source>
        <translation>Moverse entre los controles</translation>
    </message>
    <message>
        <source>Move the selected caption by a point (with Shift: ten)</source>
        <translation>Mover el texto seleccionado un punto (con Shift: diez)</translation>
    </message>
    <message>
        <source>My Fonts</source>
        <translation>Mis fuentes</translation>
    </message>
    <message>
        <source>No Photos</source>
        <translation>No hay fotos</translation>
    </message>
    <message>
        <source>No camera found. Pick a photo to start.</source>
        <translation>No se encontró ninguna cámara. Elige una foto para empezar.</translation>
    </message>
    <message>
        <source>No camera is available.</source>
        <translation>No hay ninguna cámara disponible.</translation>
    </message>
    <message>
        <source>No compatible apps installed</source>
        <translation>No hay aplicaciones compatibles instaladas</translation>
    </message>
    <message>
        <source>No file manager opened %1. Open it yourself and copy your font files there.</source>
        <translation>Ningún gestor de archivos abrió %1. Ábrela tú y copia allí tus archivos de fuentes.</translation>
    </message>
    <message>
        <source>No mail application is set up on this computer.</source>
        <translation>No hay ninguna aplicación de correo configurada en este equipo.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Opacidad</translation>
    </message>
    <message>
        <source>Open File…</source>
        <translation>Abrir archivo…</translation>
    </message>
    <message>
        <source>Open Fonts Folder</source>
        <translation>Abrir carpeta de fuentes</translation>
    </message>
    <message>
        <source>Open In...</source>
        <translation>Abrir en...</translation>
    </message>
    <message>
        <source>Open Photo</source>
        <translation>Abrir foto</translation>
    </message>
    <message>
        <source>Open a photo</source>
        <translation>Abrir una foto</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Our Other Apps</source>
        <translation>Nuestras otras apps</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Imágenes</translation>
    </message>
    <message>
        <source>Pop</source>
        <translation>Pop</translation>
    </message>
    <message>
        <source>Press the control in the ring; arrow keys move a slider</source>
        <translation>Pulsar el control marcado; las flechas mueven un deslizador</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>Procesando…</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Rate/Review</source>
        <translation>Valorar</translation>
    </message>
    <message>
        <source>Rate/review in App Store</source>
        <translation>Valorar en la App Store</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Recientes</translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation>Recomendadas</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rehacer</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Remove the filter “%1”?</source>
        <translation>¿Eliminar el filtro «%1»?</translation>
    </message>
    <message>
        <source>Remove the selected caption</source>
        <translation>Eliminar el texto seleccionado</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Save &amp; Share</source>
        <translation>Guardar y compartir</translation>
    </message>
    <message>
        <source>Save the picture to the album, copy it, print it</source>
        <translation>Guardar la imagen en el álbum, copiarla, imprimirla</translation>
    </message>
    <message>
        <source>Saved!</source>
        <translation>¡Guardado!</translation>
    </message>
    <message>
        <source>Saving...</source>
        <translation>Guardando...</translation>
    </message>
    <message>
        <source>Sent!</source>
        <translation>¡Enviado!</translation>
    </message>
    <message>
        <source>Sepia</source>
        <translation>Sepia</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Compartir</translation>
    </message>
    <message>
        <source>Shared!</source>
        <translation>¡Compartido!</translation>
    </message>
    <message>
        <source>Show or hide this list</source>
        <translation>Mostrar u ocultar esta lista</translation>
    </message>
    <message>
        <source>Show the photo without light and filter</source>
        <translation>Ver la foto sin luz ni filtro</translation>
    </message>
    <message>
        <source>Space, Return</source>
        <translation>Space, Return</translation>
    </message>
    <message>
        <source>Stickers and funny faces</source>
        <translation>Pegatinas y caras divertidas</translation>
    </message>
    <message>
        <source>Sunvale can set captions in your own fonts. Copy TrueType (.ttf) or OpenType (.otf) font files into the folder %1.

-&gt;The button below opens that folder in your file manager (it is made when it is missing).</source>
        <translation>Sunvale puede escribir los textos con tus propias fuentes. Copia archivos de fuentes TrueType (.ttf) u OpenType (.otf) en la carpeta %1.

-&gt;El botón de abajo abre esa carpeta en tu gestor de archivos (se crea si no existe).</translation>
    </message>
    <message>
        <source>Sweet</source>
        <translation>Dulce</translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation>Tab, Shift+Tab</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>No se puede leer el archivo.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>El archivo no existe.</translation>
    </message>
    <message>
        <source>The file has no LUT_3D_SIZE line; it is not a 3D colour table.</source>
        <translation>El archivo no tiene línea LUT_3D_SIZE; no es una tabla de color 3D.</translation>
    </message>
    <message>
        <source>The file is %1 MB; a colour table file may be at most %2 MB.</source>
        <translation>El archivo ocupa %1 MB; una tabla de color puede ocupar como máximo %2 MB.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>El archivo está vacío.</translation>
    </message>
    <message>
        <source>The file is neither a .cube table nor a picture.</source>
        <translation>El archivo no es una tabla .cube ni una imagen.</translation>
    </message>
    <message>
        <source>The file is not a picture.</source>
        <translation>El archivo no es una imagen.</translation>
    </message>
    <message>
        <source>The file is too large to be a recipe.</source>
        <translation>El archivo es demasiado grande para ser una receta.</translation>
    </message>
    <message>
        <source>The file is too large.</source>
        <translation>El archivo es demasiado grande.</translation>
    </message>
    <message>
        <source>The filter cannot be saved in the filters folder.</source>
        <translation>No se puede guardar el filtro en la carpeta de filtros.</translation>
    </message>
    <message>
        <source>The filter could not be imported.</source>
        <translation>No se pudo importar el filtro.</translation>
    </message>
    <message>
        <source>The filter could not be removed.</source>
        <translation>No se pudo eliminar el filtro.</translation>
    </message>
    <message>
        <source>The filters folder cannot be made.</source>
        <translation>No se puede crear la carpeta de filtros.</translation>
    </message>
    <message>
        <source>The fonts folder can't be made.</source>
        <translation>No se puede crear la carpeta de fuentes.</translation>
    </message>
    <message>
        <source>The fonts folder can't be opened.</source>
        <translation>No se puede abrir la carpeta de fuentes.</translation>
    </message>
    <message>
        <source>The original photo is no longer available. Please take or pick it again.</source>
        <translation>La foto original ya no está disponible. Vuelve a hacerla o a elegirla.</translation>
    </message>
    <message>
        <source>The photo could not be opened.</source>
        <translation>No se pudo abrir la foto.</translation>
    </message>
    <message>
        <source>The photo could not be taken.</source>
        <translation>No se pudo hacer la foto.</translation>
    </message>
    <message>
        <source>The picture cannot be decoded: %1</source>
        <translation>No se puede descodificar la imagen: %1</translation>
    </message>
    <message>
        <source>The picture could not be composed.</source>
        <translation>No se pudo componer la imagen.</translation>
    </message>
    <message>
        <source>The picture could not be encoded.</source>
        <translation>No se pudo codificar la imagen.</translation>
    </message>
    <message>
        <source>The picture could not be prepared for mail.</source>
        <translation>No se pudo preparar la imagen para el correo.</translation>
    </message>
    <message>
        <source>The picture could not be prepared.</source>
        <translation>No se pudo preparar la imagen.</translation>
    </message>
    <message>
        <source>The picture could not be saved.</source>
        <translation>No se pudo guardar la imagen.</translation>
    </message>
    <message>
        <source>The picture could not be saved: the folder %1 cannot be written to.</source>
        <translation>No se pudo guardar la imagen: no se puede escribir en la carpeta %1.</translation>
    </message>
    <message>
        <source>The picture could not be saved: there is not enough space on the disk.</source>
        <translation>No se pudo guardar la imagen: no hay espacio suficiente en el disco.</translation>
    </message>
    <message>
        <source>The picture is %1 × %2 pixels; a Hald table is a square of 8, 27, 64, 125, 216, 343 or 512 pixels a side.</source>
        <translation>La imagen mide %1 × %2 píxeles; una tabla Hald es un cuadrado de 8, 27, 64, 125, 216, 343 o 512 píxeles de lado.</translation>
    </message>
    <message>
        <source>The picture is damaged or incomplete.</source>
        <translation>La imagen está dañada o incompleta.</translation>
    </message>
    <message>
        <source>The picture is too large.</source>
        <translation>La imagen es demasiado grande.</translation>
    </message>
    <message>
        <source>The picture is too large: %1 megapixels, the limit is %2.</source>
        <translation>La imagen es demasiado grande: %1 megapíxeles, el límite es %2.</translation>
    </message>
    <message>
        <source>The picture was saved, but its recipe could not be written: %1</source>
        <translation>La imagen se guardó, pero no se pudo escribir su receta: %1</translation>
    </message>
    <message>
        <source>The recipe could not be written to %1.</source>
        <translation>No se pudo escribir la receta en %1.</translation>
    </message>
    <message>
        <source>The table has %1 entries; LUT_3D_SIZE %2 needs %3.</source>
        <translation>La tabla tiene %1 entradas; LUT_3D_SIZE %2 necesita %3.</translation>
    </message>
    <message>
        <source>There are already %1 filters of your own; remove one to add another.</source>
        <translation>Ya tienes %1 filtros propios; elimina uno para añadir otro.</translation>
    </message>
    <message>
        <source>There is a new version</source>
        <translation>Hay una nueva versión</translation>
    </message>
    <message>
        <source>There is no picture to write a recipe for.</source>
        <translation>No hay ninguna imagen para la que escribir una receta.</translation>
    </message>
    <message>
        <source>This photo can't be opened.</source>
        <translation>No se puede abrir esta foto.</translation>
    </message>
    <message>
        <source>This recipe can't be opened.</source>
        <translation>No se puede abrir esta receta.</translation>
    </message>
    <message>
        <source>Turn photos into paintings</source>
        <translation>Convierte tus fotos en cuadros</translation>
    </message>
    <message>
        <source>Twitter</source>
        <translation>Twitter</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>Violeta</translation>
    </message>
    <message>
        <source>Vivid</source>
        <translation>Intenso</translation>
    </message>
    <message>
        <source>We really appreciate you taking the time to rate or write a review for Sunvale. Thank you!</source>
        <translation>Agradecemos mucho que dediques un momento a valorar Sunvale o escribir una reseña. ¡Gracias!</translation>
    </message>
    <message>
        <source>WeChat could not be reached.</source>
        <translation>No se pudo contactar con WeChat.</translation>
    </message>
    <message>
        <source>WeiXin</source>
        <translation>WeChat</translation>
    </message>
    <message>
        <source>Would you like to update to the latest version?</source>
        <translation>¿Quieres actualizar a la última versión?</translation>
    </message>
    <message>
        <source>Your Fonts</source>
        <translation>Tus fuentes</translation>
    </message>
    <message>
        <source>\ held, or middle button held on the picture</source>
        <translation>\ pulsada, o botón central pulsado sobre la imagen</translation>
    </message>
    <message>
        <source>an entry needs three numbers, found %1.</source>
        <translation>una entrada necesita tres números; hay %1.</translation>
    </message>
    <message>
        <source>more entries than LUT_3D_SIZE %1 allows (%2).</source>
        <translation>más entradas de las que permite LUT_3D_SIZE %1 (%2).</translation>
    </message>
    <message>
        <source>the keyword %1 comes after the table's entries.</source>
        <translation>la palabra clave %1 va después de las entradas de la tabla.</translation>
    </message>
    <message>
        <source>the table's entries begin before its LUT_3D_SIZE line.</source>
        <translation>las entradas de la tabla empiezan antes de su línea LUT_3D_SIZE.</translation>
    </message>
    <message>
        <source>the value %1 is outside 0 to 1.</source>
        <translation>el valor %1 está fuera de 0 a 1.</translation>
    </message>
    <message>
        <source>this is a 1D table (LUT_1D_SIZE); only 3D tables can be used as a filter.</source>
        <translation>es una tabla 1D (LUT_1D_SIZE); solo las tablas 3D sirven como filtro.</translation>
    </message>
</context>
</TS>
