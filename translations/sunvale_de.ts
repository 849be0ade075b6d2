<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Sunvale</name>
    <message>
        <source>"%1" is not a finite number.</source>
        <translation>„%1“ ist keine endliche Zahl.</translation>
    </message>
    <message>
        <source>"%1" is not a number.</source>
        <translation>„%1“ ist keine Zahl.</translation>
    </message>
    <message>
        <source>%1 could not be created. Make it yourself and copy your font files there.</source>
        <translation>%1 konnte nicht angelegt werden. Legen Sie den Ordner selbst an und kopieren Sie Ihre Schriftdateien hinein.</translation>
    </message>
    <message>
        <source>%1 could not be started.</source>
        <translation>%1 konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>%1 is not available on this computer.</source>
        <translation>%1 ist auf diesem Computer nicht verfügbar.</translation>
    </message>
    <message>
        <source>%1 needs three numbers.</source>
        <translation>%1 braucht drei Zahlen.</translation>
    </message>
    <message>
        <source>1. Open the fonts folder with the button above, or find it in your file manager.

2. Copy or drag "***.ttf" or "***.otf" font files into it; folders inside it are searched too.

-&gt;Restart "Sunvale"

Your fonts are then listed under My Fonts.</source>
        <translation>1. Öffnen Sie den Schriftenordner mit der Taste oben oder suchen Sie ihn in Ihrer Dateiverwaltung.

2. Kopieren oder ziehen Sie Schriftdateien „***.ttf“ oder „***.otf“ hinein; auch Unterordner werden durchsucht.

-&gt;„Sunvale“ neu starten

Ihre Schriften stehen dann unter „Meine Schriften“.</translation>
    </message>
    <message>
        <source>Accept the crop, or an alert's default button</source>
        <translation>Zuschnitt übernehmen oder Standardtaste einer Meldung</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>Alben</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Winkel</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Aqua</translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation>Pfeiltasten</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Bronze</source>
        <translation>Bronze</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel the crop, the picker, the text panel or an alert</source>
        <translation>Zuschnitt, Fotoauswahl, Textfeld oder Meldung abbrechen</translation>
    </message>
    <message>
        <source>Canceled!</source>
        <translation>Abgebrochen!</translation>
    </message>
    <message>
        <source>Clarify</source>
        <translation>Klarheit</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Collages in a few taps</source>
        <translation>Collagen mit wenigen Tipps</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Colour tables</source>
        <translation>Farbtabellen</translation>
    </message>
    <message>
        <source>Copied!</source>
        <translation>Kopiert!</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Created by #Sunvale#</source>
        <translation>Erstellt mit #Sunvale#</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Zuschneiden</translation>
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
        <translation>DOMAIN_MIN muss in jedem Kanal unter DOMAIN_MAX liegen.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Dusk</source>
        <translation>Dämmerung</translation>
    </message>
    <message>
        <source>Edit Text</source>
        <translation>Text bearbeiten</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Effekte</translation>
    </message>
    <message>
        <source>Elegant</source>
        <translation>Elegant</translation>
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
        <translation>Verblasst</translation>
    </message>
    <message>
        <source>Failed!</source>
        <translation>Fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Fashion</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Fonts Preview</source>
        <translation>Schriftvorschau</translation>
    </message>
    <message>
        <source>Frames and borders for your photos</source>
        <translation>Rahmen und Ränder für Ihre Fotos</translation>
    </message>
    <message>
        <source>Fresh</source>
        <translation>Frisch</translation>
    </message>
    <message>
        <source>Haze</source>
        <translation>Dunst</translation>
    </message>
    <message>
        <source>Holiday</source>
        <translation>Urlaub</translation>
    </message>
    <message>
        <source>How To Install Fonts</source>
        <translation>So installieren Sie Schriften</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Farbton</translation>
    </message>
    <message>
        <source>IceBlue</source>
        <translation>Eisblau</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Import Filter</source>
        <translation>Filter importieren</translation>
    </message>
    <message>
        <source>Instagram</source>
        <translation>Instagram</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>LUT_3D_INPUT_RANGE needs two numbers.</source>
        <translation>LUT_3D_INPUT_RANGE braucht zwei Zahlen.</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE %1 is outside %2 to %3.</source>
        <translation>LUT_3D_SIZE %1 liegt außerhalb von %2 bis %3.</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE is given twice.</source>
        <translation>LUT_3D_SIZE ist zweimal angegeben.</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE needs one whole number.</source>
        <translation>LUT_3D_SIZE braucht eine ganze Zahl.</translation>
    </message>
    <message>
        <source>Laguna</source>
        <translation>Lagune</translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen …</translation>
    </message>
    <message>
        <source>Mail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Erinnerung</translation>
    </message>
    <message>
        <source>Mild</source>
        <translation>Mild</translation>
    </message>
    <message>
        <source>Moments</source>
        <translation>Momente</translation>
    </message>
    <message>
        <source>Move between the console's controls</source>
        <translation>Zwischen den Bedienelementen wechseln</translation>
    </message>
    <message>
        <source>Move the selected caption by a point (with Shift: ten)</source>
        <translation>Gewählte Beschriftung um einen Punkt verschieben (mit Shift: zehn)</translation>
    </message>
    <message>
        <source>My Fonts</source>
        <translation>Meine Schriften</translation>
    </message>
    <message>
        <source>No Photos</source>
        <translation>Keine Fotos</translation>
    </message>
    <message>
        <source>No camera found. Pick a photo to start.</source>
        <translation>Keine Kamera gefunden. Wählen Sie ein Foto, um zu beginnen.</translation>
    </message>
    <message>
        <source>No camera is available.</source>
        <translation>Keine Kamera verfügbar.</translation>
    </message>
    <message>
        <source>No compatible apps installed</source>
        <translation>Keine passenden Programme installiert</translation>
    </message>
    <message>
        <source>No file manager opened %1. Open it yourself and copy your font files there.</source>
        <translation>Keine Dateiverwaltung hat %1 geöffnet. Öffnen Sie den Ordner selbst und kopieren Sie Ihre Schriftdateien hinein.</translation>
    </message>
    <message>
        <source>No mail application is set up on this computer.</source>
        <translation>Auf diesem Computer ist kein E-Mail-Programm eingerichtet.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Deckkraft</translation>
    </message>
    <message>
        <source>Open File…</source>
        <translation>Datei öffnen …</translation>
    </message>
    <message>
        <source>Open Fonts Folder</source>
        <translation>Schriftenordner öffnen</translation>
    </message>
    <message>
        <source>Open In...</source>
        <translation>Öffnen in …</translation>
    </message>
    <message>
        <source>Open Photo</source>
        <translation>Foto öffnen</translation>
    </message>
    <message>
        <source>Open a photo</source>
        <translation>Foto öffnen</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Our Other Apps</source>
        <translation>Unsere anderen Apps</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Pop</source>
        <translation>Pop</translation>
    </message>
    <message>
        <source>Press the control in the ring; arrow keys move a slider</source>
        <translation>Markiertes Element betätigen; Pfeiltasten bewegen einen Regler</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>Wird verarbeitet …</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Rate/Review</source>
        <translation>Bewerten</translation>
    </message>
    <message>
        <source>Rate/review in App Store</source>
        <translation>Im App Store bewerten</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Zuletzt</translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation>Empfohlen</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove the filter “%1”?</source>
        <translation>Filter „%1“ entfernen?</translation>
    </message>
    <message>
        <source>Remove the selected caption</source>
        <translation>Gewählte Beschriftung entfernen</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Save &amp; Share</source>
        <translation>Sichern &amp; Teilen</translation>
    </message>
    <message>
        <source>Save the picture to the album, copy it, print it</source>
        <translation>Bild im Album sichern, kopieren, drucken</translation>
    </message>
    <message>
        <source>Saved!</source>
        <translation>Gesichert!</translation>
    </message>
    <message>
        <source>Saving...</source>
        <translation>Wird gesichert …</translation>
    </message>
    <message>
        <source>Sent!</source>
        <translation>Gesendet!</translation>
    </message>
    <message>
        <source>Sepia</source>
        <translation>Sepia</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Shared!</source>
        <translation>Geteilt!</translation>
    </message>
    <message>
        <source>Show or hide this list</source>
        <translation>Diese Liste ein- oder ausblenden</translation>
    </message>
    <message>
        <source>Show the photo without light and filter</source>
        <translation>Foto ohne Licht und Filter zeigen</translation>
    </message>
    <message>
        <source>Space, Return</source>
        <translation>Space, Return</translation>
    </message>
    <message>
        <source>Stickers and funny faces</source>
        <translation>Sticker und lustige Gesichter</translation>
    </message>
    <message>
        <source>Sunvale can set captions in your own fonts. Copy TrueType (.ttf) or OpenType (.otf) font files into the folder %1.

-&gt;The button below opens that folder in your file manager (it is made when it is missing).</source>
        <translation>Sunvale kann Beschriftungen in Ihren eigenen Schriften setzen. Kopieren Sie TrueType- (.ttf) oder OpenType-Schriftdateien (.otf) in den Ordner %1.

-&gt;Die Taste unten öffnet diesen Ordner in Ihrer Dateiverwaltung (er wird angelegt, wenn er fehlt).</translation>
    </message>
    <message>
        <source>Sweet</source>
        <translation>Zart</translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation>Tab, Shift+Tab</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Die Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Die Datei existiert nicht.</translation>
    </message>
    <message>
        <source>The file has no LUT_3D_SIZE line; it is not a 3D colour table.</source>
        <translation>Die Datei hat keine LUT_3D_SIZE-Zeile; sie ist keine 3D-Farbtabelle.</translation>
    </message>
    <message>
        <source>The file is %1 MB; a colour table file may be at most %2 MB.</source>
        <translation>Die Datei ist %1 MB groß; eine Farbtabelle darf höchstens %2 MB groß sein.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>Die Datei ist leer.</translation>
    </message>
    <message>
        <source>The file is neither a .cube table nor a picture.</source>
        <translation>Die Datei ist weder eine .cube-Tabelle noch ein Bild.</translation>
    </message>
    <message>
        <source>The file is not a picture.</source>
        <translation>Die Datei ist kein Bild.</translation>
    </message>
    <message>
        <source>The file is too large to be a recipe.</source>
        <translation>Die Datei ist zu groß für ein Rezept.</translation>
    </message>
    <message>
        <source>The file is too large.</source>
        <translation>Die Datei ist zu groß.</translation>
    </message>
    <message>
        <source>The filter cannot be saved in the filters folder.</source>
        <translation>Der Filter kann nicht im Filterordner gespeichert werden.</translation>
    </message>
    <message>
        <source>The filter could not be imported.</source>
        <translation>Der Filter konnte nicht importiert werden.</translation>
    </message>
    <message>
        <source>The filter could not be removed.</source>
        <translation>Der Filter konnte nicht entfernt werden.</translation>
    </message>
    <message>
        <source>The filters folder cannot be made.</source>
        <translation>Der Filterordner kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The fonts folder can't be made.</source>
        <translation>Der Schriftenordner kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The fonts folder can't be opened.</source>
        <translation>Der Schriftenordner kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The original photo is no longer available. Please take or pick it again.</source>
        <translation>Das Originalfoto ist nicht mehr verfügbar. Bitte nehmen oder wählen Sie es erneut.</translation>
    </message>
    <message>
        <source>The photo could not be opened.</source>
        <translation>Das Foto konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The photo could not be taken.</source>
        <translation>Das Foto konnte nicht aufgenommen werden.</translation>
    </message>
    <message>
        <source>The picture cannot be decoded: %1</source>
        <translation>Das Bild kann nicht dekodiert werden: %1</translation>
    </message>
    <message>
        <source>The picture could not be composed.</source>
        <translation>Das Bild konnte nicht zusammengesetzt werden.</translation>
    </message>
    <message>
        <source>The picture could not be encoded.</source>
        <translation>Das Bild konnte nicht codiert werden.</translation>
    </message>
    <message>
        <source>The picture could not be prepared for mail.</source>
        <translation>Das Bild konnte nicht für die E-Mail vorbereitet werden.</translation>
    </message>
    <message>
        <source>The picture could not be prepared.</source>
        <translation>Das Bild konnte nicht vorbereitet werden.</translation>
    </message>
    <message>
        <source>The picture could not be saved.</source>
        <translation>Das Bild konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The picture could not be saved: the folder %1 cannot be written to.</source>
        <translation>Das Bild konnte nicht gesichert werden: In den Ordner %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The picture could not be saved: there is not enough space on the disk.</source>
        <translation>Das Bild konnte nicht gesichert werden: Auf dem Datenträger ist nicht genug Platz.</translation>
    </message>
    <message>
        <source>The picture is %1 × %2 pixels; a Hald table is a square of 8, 27, 64, 125, 216, 343 or 512 pixels a side.</source>
        <translation>Das Bild hat %1 × %2 Pixel; eine Hald-Tabelle ist ein Quadrat mit 8, 27, 64, 125, 216, 343 oder 512 Pixeln Seitenlänge.</translation>
    </message>
    <message>
        <source>The picture is damaged or incomplete.</source>
        <translation>Das Bild ist beschädigt oder unvollständig.</translation>
    </message>
    <message>
        <source>The picture is too large.</source>
        <translation>Das Bild ist zu groß.</translation>
    </message>
    <message>
        <source>The picture is too large: %1 megapixels, the limit is %2.</source>
        <translation>Das Bild ist zu groß: %1 Megapixel, die Grenze liegt bei %2.</translation>
    </message>
    <message>
        <source>The picture was saved, but its recipe could not be written: %1</source>
        <translation>Das Bild wurde gesichert, aber sein Rezept konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>The recipe could not be written to %1.</source>
        <translation>Das Rezept konnte nicht nach %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>The table has %1 entries; LUT_3D_SIZE %2 needs %3.</source>
        <translation>Die Tabelle hat %1 Einträge; LUT_3D_SIZE %2 braucht %3.</translation>
    </message>
    <message>
        <source>There are already %1 filters of your own; remove one to add another.</source>
        <translation>Es gibt bereits %1 eigene Filter; entfernen Sie einen, um einen weiteren hinzuzufügen.</translation>
    </message>
    <message>
        <source>There is a new version</source>
        <translation>Eine neue Version ist verfügbar</translation>
    </message>
    <message>
        <source>There is no picture to write a recipe for.</source>
        <translation>Es gibt kein Bild, für das ein Rezept geschrieben werden kann.</translation>
    </message>
    <message>
        <source>This photo can't be opened.</source>
        <translation>Dieses Foto kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>This recipe can't be opened.</source>
        <translation>Dieses Rezept kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Turn photos into paintings</source>
        <translation>Fotos in Gemälde verwandeln</translation>
    </message>
    <message>
        <source>Twitter</source>
        <translation>Twitter</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>Vivid</source>
        <translation>Lebhaft</translation>
    </message>
    <message>
        <source>We really appreciate you taking the time to rate or write a review for Sunvale. Thank you!</source>
        <translation>Wir freuen uns sehr, wenn Sie sich die Zeit nehmen, Sunvale zu bewerten oder eine Rezension zu schreiben. Vielen Dank!</translation>
    </message>
    <message>
        <source>WeChat could not be reached.</source>
        <translation>WeChat ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>WeiXin</source>
        <translation>WeChat</translation>
    </message>
    <message>
        <source>Would you like to update to the latest version?</source>
        <translation>Möchten Sie auf die neueste Version aktualisieren?</translation>
    </message>
    <message>
        <source>Your Fonts</source>
        <translation>Ihre Schriften</translation>
    </message>
    <message>
        <source>\ held, or middle button held on the picture</source>
        <translation>\ gedrückt halten oder mittlere Maustaste auf dem Bild halten</translation>
    </message>
    <message>
        <source>an entry needs three numbers, found %1.</source>
        <translation>ein Eintrag braucht drei Zahlen, gefunden: %1.</translation>
    </message>
    <message>
        <source>more entries than LUT_3D_SIZE %1 allows (%2).</source>
        <translation>mehr Einträge, als LUT_3D_SIZE %1 erlaubt (%2).</translation>
    </message>
    <message>
        <source>the keyword %1 comes after the table's entries.</source>
        <translation>das Schlüsselwort %1 steht nach den Einträgen der Tabelle.</translation>
    </message>
    <message>
        <source>the table's entries begin before its LUT_3D_SIZE line.</source>
        <translation>die Einträge der Tabelle beginnen vor ihrer LUT_3D_SIZE-Zeile.</translation>
    </message>
    <message>
        <source>the value %1 is outside 0 to 1.</source>
        <translation>der Wert %1 liegt außerhalb von 0 bis 1.</translation>
    </message>
    <message>
        <source>this is a 1D table (LUT_1D_SIZE); only 3D tables can be used as a filter.</source>
        <translation>dies ist eine 1D-Tabelle (LUT_1D_SIZE); nur 3D-Tabellen können als Filter dienen.</translation>
    </message>
</context>
</TS>
