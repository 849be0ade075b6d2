<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>Sunvale</name>
    <message>
        <source>"%1" is not a finite number.</source>
        <translation>« %1 » n’est pas un nombre fini.</translation>
    </message>
    <message>
        <source>"%1" is not a number.</source>
        <translation>« %1 » n’est pas un nombre.</translation>
    </message>
    <message>
        <source>%1 could not be created. Make it yourself and copy your font files there.</source>
        <translation>Impossible de créer %1. Créez ce dossier vous-même et copiez-y vos fichiers de polices.</translation>
    </message>
    <message>
        <source>%1 could not be started.</source>
        <translation>Impossible de lancer %1.</translation>
    </message>
    <message>
        <source>%1 is not available on this computer.</source>
        <translation>%1 n’est pas disponible sur cet ordinateur.</translation>
    </message>
    <message>
        <source>%1 needs three numbers.</source>
        <translation>%1 demande trois nombres.</translation>
    </message>
    <message>
        <source>1. Open the fonts folder with the button above, or find it in your file manager.

2. Copy or drag "***.ttf" or "***.otf" font files into it; folders inside it are searched too.

-&gt;Restart "Sunvale"

Your fonts are then listed under My Fonts.</source>
        <translation>1. Ouvrez le dossier des polices avec le bouton ci-dessus, ou trouvez-le dans votre gestionnaire de fichiers.

2. Copiez ou faites glisser des fichiers de polices « ***.ttf » ou « ***.otf » dedans ; les sous-dossiers sont aussi parcourus.

-&gt;Redémarrez « Sunvale »

Vos polices apparaissent alors sous Mes polices.</translation>
    </message>
    <message>
        <source>Accept the crop, or an alert's default button</source>
        <translation>Valider le recadrage, ou le bouton par défaut d’une alerte</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>Albums</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>Alerte</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Toutes</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Aqua</translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation>Touches fléchées</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Bronze</source>
        <translation>Bronze</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Cancel the crop, the picker, the text panel or an alert</source>
        <translation>Annuler le recadrage, le sélecteur, le panneau de texte ou une alerte</translation>
    </message>
    <message>
        <source>Canceled!</source>
        <translation>Annulé !</translation>
    </message>
    <message>
        <source>Clarify</source>
        <translation>Clarté</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Collages in a few taps</source>
        <translation>Des collages en quelques touches</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>Colour tables</source>
        <translation>Tables de couleurs</translation>
    </message>
    <message>
        <source>Copied!</source>
        <translation>Copié !</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Created by #Sunvale#</source>
        <translation>Créé avec #Sunvale#</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Recadrer</translation>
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
        <translation>DOMAIN_MIN doit être inférieur à DOMAIN_MAX dans chaque canal.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Dusk</source>
        <translation>Crépuscule</translation>
    </message>
    <message>
        <source>Edit Text</source>
        <translation>Modifier le texte</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Effets</translation>
    </message>
    <message>
        <source>Elegant</source>
        <translation>Élégant</translation>
    </message>
    <message>
        <source>Escape</source>
        <translation>Escape</translation>
    </message>
    <message>
        <source>F1, ?</source>
        <translation>F1, ?</translation>
    </message>
    <message>
        <source>Facebook</source>
        <translation>Facebook</translation>
    </message>
    <message>
        <source>Faded</source>
        <translation>Délavé</translation>
    </message>
    <message>
        <source>Failed!</source>
        <translation>Échec !</translation>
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
        <translation>Filtres</translation>
    </message>
    <message>
        <source>Fonts Preview</source>
        <translation>Aperçu des polices</translation>
    </message>
    <message>
        <source>Frames and borders for your photos</source>
        <translation>Cadres et bordures pour vos photos</translation>
    </message>
    <message>
        <source>Fresh</source>
        <translation>Frais</translation>
    </message>
    <message>
        <source>Haze</source>
        <translation>Brume</translation>
    </message>
    <message>
        <source>Holiday</source>
        <translation>Vacances</translation>
    </message>
    <message>
        <source>How To Install Fonts</source>
        <translation>Installer des polices</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Teinte</translation>
    </message>
    <message>
        <source>IceBlue</source>
        <translation>Bleu glacier</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importer</translation>
    </message>
    <message>
        <source>Import Filter</source>
        <translation>Importer un filtre</translation>
    </message>
    <message>
        <source>Instagram</source>
        <translation>Instagram</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Raccourcis</translation>
    </message>
    <message>
        <source>LUT_3D_INPUT_RANGE needs two numbers.</source>
        <translation>LUT_3D_INPUT_RANGE demande deux nombres.</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE %1 is outside %2 to %3.</source>
        <translation>LUT_3D_SIZE %1 est hors de %2 à %3.</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE is given twice.</source>
        <translation>LUT_3D_SIZE est donné deux fois.</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE needs one whole number.</source>
        <translation>LUT_3D_SIZE demande un nombre entier.</translation>
    </message>
    <message>
        <source>Laguna</source>
        <translation>Lagune</translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation>Ligne %1 : %2</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Chargement…</translation>
    </message>
    <message>
        <source>Mail</source>
        <translation>Courriel</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Souvenir</translation>
    </message>
    <message>
        <source>Mild</source>
        <translation>Doux</translation>
    </message>
    <message>
        <source>Moments</source>
        <translation>Moments</translation>
    </message>
    <message>
        <source>Move between the console's controls</source>
        <translation>Passer d’une commande à l’autre</translation>
    </message>
    <message>
        <source>Move the selected caption by a point (with Shift: ten)</source>
        <translation>Déplacer la légende sélectionnée d’un point (avec Shift : dix)</translation>
    </message>
    <message>
        <source>My Fonts</source>
        <translation>Mes polices</translation>
    </message>
    <message>
        <source>No Photos</source>
        <translation>Aucune photo</translation>
    </message>
    <message>
        <source>No camera found. Pick a photo to start.</source>
        <translation>Aucune caméra trouvée. Choisissez une photo pour commencer.</translation>
    </message>
    <message>
        <source>No camera is available.</source>
        <translation>Aucun appareil photo disponible.</translation>
    </message>
    <message>
        <source>No compatible apps installed</source>
        <translation>Aucune application compatible installée</translation>
    </message>
    <message>
        <source>No file manager opened %1. Open it yourself and copy your font files there.</source>
        <translation>Aucun gestionnaire de fichiers n’a ouvert %1. Ouvrez ce dossier vous-même et copiez-y vos fichiers de polices.</translation>
    </message>
    <message>
        <source>No mail application is set up on this computer.</source>
        <translation>Aucune application de courriel n’est configurée sur cet ordinateur.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Opacité</translation>
    </message>
    <message>
        <source>Open File…</source>
        <translation>Ouvrir un fichier…</translation>
    </message>
    <message>
        <source>Open Fonts Folder</source>
        <translation>Ouvrir le dossier des polices</translation>
    </message>
    <message>
        <source>Open In...</source>
        <translation>Ouvrir dans…</translation>
    </message>
    <message>
        <source>Open Photo</source>
        <translation>Ouvrir une photo</translation>
    </message>
    <message>
        <source>Open a photo</source>
        <translation>Ouvrir une photo</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Our Other Apps</source>
        <translation>Nos autres apps</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Pop</source>
        <translation>Pop</translation>
    </message>
    <message>
        <source>Press the control in the ring; arrow keys move a slider</source>
        <translation>Activer la commande encadrée ; les flèches déplacent un curseur</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>Traitement…</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Rate/Review</source>
        <translation>Noter</translation>
    </message>
    <message>
        <source>Rate/review in App Store</source>
        <translation>Noter dans l’App Store</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Récentes</translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation>Recommandées</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Remove the filter “%1”?</source>
        <translation>Supprimer le filtre « %1 » ?</translation>
    </message>
    <message>
        <source>Remove the selected caption</source>
        <translation>Supprimer la légende sélectionnée</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Save &amp; Share</source>
        <translation>Enregistrer et partager</translation>
    </message>
    <message>
        <source>Save the picture to the album, copy it, print it</source>
        <translation>Enregistrer l’image dans l’album, la copier, l’imprimer</translation>
    </message>
    <message>
        <source>Saved!</source>
        <translation>Enregistré !</translation>
    </message>
    <message>
        <source>Saving...</source>
        <translation>Enregistrement…</translation>
    </message>
    <message>
        <source>Sent!</source>
        <translation>Envoyé !</translation>
    </message>
    <message>
        <source>Sepia</source>
        <translation>Sépia</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Partager</translation>
    </message>
    <message>
        <source>Shared!</source>
        <translation>Partagé !</translation>
    </message>
    <message>
        <source>Show or hide this list</source>
        <translation>Afficher ou masquer cette liste</translation>
    </message>
    <message>
        <source>Show the photo without light and filter</source>
        <translation>Montrer la photo sans lumière ni filtre</translation>
    </message>
    <message>
        <source>Space, Return</source>
        <translation>Space, Return</translation>
    </message>
    <message>
        <source>Stickers and funny faces</source>
        <translation>Autocollants et grimaces</translation>
    </message>
    <message>
        <source>Sunvale can set captions in your own fonts. Copy TrueType (.ttf) or OpenType (.otf) font files into the folder %1.

-&gt;The button below opens that folder in your file manager (it is made when it is missing).</source>
        <translation>Sunvale peut composer les légendes dans vos propres polices. Copiez des fichiers de polices TrueType (.ttf) ou OpenType (.otf) dans le dossier %1.

-&gt;Le bouton ci-dessous ouvre ce dossier dans votre gestionnaire de fichiers (il est créé s’il manque).</translation>
    </message>
    <message>
        <source>Sweet</source>
        <translation>Tendre</translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation>Tab, Shift+Tab</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Le fichier ne peut pas être lu.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Le fichier n’existe pas.</translation>
    </message>
    <message>
        <source>The file has no LUT_3D_SIZE line; it is not a 3D colour table.</source>
        <translation>Le fichier n’a pas de ligne LUT_3D_SIZE ; ce n’est pas une table de couleurs 3D.</translation>
    </message>
    <message>
        <source>The file is %1 MB; a colour table file may be at most %2 MB.</source>
        <translation>Le fichier fait %1 Mo ; une table de couleurs peut faire au plus %2 Mo.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>Le fichier est vide.</translation>
    </message>
    <message>
        <source>The file is neither a .cube table nor a picture.</source>
        <translation>Le fichier n’est ni une table .cube ni une image.</translation>
    </message>
    <message>
        <source>The file is not a picture.</source>
        <translation>Le fichier n’est pas une image.</translation>
    </message>
    <message>
        <source>The file is too large to be a recipe.</source>
        <translation>Le fichier est trop volumineux pour être une recette.</translation>
    </message>
    <message>
        <source>The file is too large.</source>
        <translation>Le fichier est trop volumineux.</translation>
    </message>
    <message>
        <source>The filter cannot be saved in the filters folder.</source>
        <translation>Le filtre ne peut pas être enregistré dans le dossier des filtres.</translation>
    </message>
    <message>
        <source>The filter could not be imported.</source>
        <translation>Le filtre n’a pas pu être importé.</translation>
    </message>
    <message>
        <source>The filter could not be removed.</source>
        <translation>Le filtre n’a pas pu être supprimé.</translation>
    </message>
    <message>
        <source>The filters folder cannot be made.</source>
        <translation>Le dossier des filtres ne peut pas être créé.</translation>
    </message>
    <message>
        <source>The fonts folder can't be made.</source>
        <translation>Impossible de créer le dossier des polices.</translation>
    </message>
    <message>
        <source>The fonts folder can't be opened.</source>
        <translation>Impossible d’ouvrir le dossier des polices.</translation>
    </message>
    <message>
        <source>The original photo is no longer available. Please take or pick it again.</source>
        <translation>La photo d’origine n’est plus disponible. Prenez-la ou choisissez-la à nouveau.</translation>
    </message>
    <message>
        <source>The photo could not be opened.</source>
        <translation>La photo n’a pas pu être ouverte.</translation>
    </message>
    <message>
        <source>The photo could not be taken.</source>
        <translation>La photo n’a pas pu être prise.</translation>
    </message>
    <message>
        <source>The picture cannot be decoded: %1</source>
        <translation>L’image ne peut pas être décodée : %1</translation>
    </message>
    <message>
        <source>The picture could not be composed.</source>
        <translation>L’image n’a pas pu être composée.</translation>
    </message>
    <message>
        <source>The picture could not be encoded.</source>
        <translation>Impossible d’encoder l’image.</translation>
    </message>
    <message>
        <source>The picture could not be prepared for mail.</source>
        <translation>Impossible de préparer l’image pour le courriel.</translation>
    </message>
    <message>
        <source>The picture could not be prepared.</source>
        <translation>Impossible de préparer l’image.</translation>
    </message>
    <message>
        <source>The picture could not be saved.</source>
        <translation>L’image n’a pas pu être enregistrée.</translation>
    </message>
    <message>
        <source>The picture could not be saved: the folder %1 cannot be written to.</source>
        <translation>Impossible d’enregistrer l’image : le dossier %1 n’est pas accessible en écriture.</translation>
    </message>
    <message>
        <source>The picture could not be saved: there is not enough space on the disk.</source>
        <translation>Impossible d’enregistrer l’image : il n’y a pas assez d’espace sur le disque.</translation>
    </message>
    <message>
        <source>The picture is %1 × %2 pixels; a Hald table is a square of 8, 27, 64, 125, 216, 343 or 512 pixels a side.</source>
        <translation>L’image fait %1 × %2 pixels ; une table Hald est un carré de 8, 27, 64, 125, 216, 343 ou 512 pixels de côté.</translation>
    </message>
    <message>
        <source>The picture is damaged or incomplete.</source>
        <translation>L’image est endommagée ou incomplète.</translation>
    </message>
    <message>
        <source>The picture is too large.</source>
        <translation>L’image est trop grande.</translation>
    </message>
    <message>
        <source>The picture is too large: %1 megapixels, the limit is %2.</source>
        <translation>L’image est trop grande : %1 mégapixels, la limite est %2.</translation>
    </message>
    <message>
        <source>The picture was saved, but its recipe could not be written: %1</source>
        <translation>L’image a été enregistrée, mais sa recette n’a pas pu être écrite : %1</translation>
    </message>
    <message>
        <source>The recipe could not be written to %1.</source>
        <translation>La recette n’a pas pu être écrite dans %1.</translation>
    </message>
    <message>
        <source>The table has %1 entries; LUT_3D_SIZE %2 needs %3.</source>
        <translation>La table a %1 entrées ; LUT_3D_SIZE %2 en demande %3.</translation>
    </message>
    <message>
        <source>There are already %1 filters of your own; remove one to add another.</source>
        <translation>Vous avez déjà %1 filtres personnels ; supprimez-en un pour en ajouter un autre.</translation>
    </message>
    <message>
        <source>There is a new version</source>
        <translation>Une nouvelle version est disponible</translation>
    </message>
    <message>
        <source>There is no picture to write a recipe for.</source>
        <translation>Il n’y a pas d’image pour laquelle écrire une recette.</translation>
    </message>
    <message>
        <source>This photo can't be opened.</source>
        <translation>Cette photo ne peut pas être ouverte.</translation>
    </message>
    <message>
        <source>This recipe can't be opened.</source>
        <translation>Cette recette ne peut pas être ouverte.</translation>
    </message>
    <message>
        <source>Turn photos into paintings</source>
        <translation>Transformez vos photos en tableaux</translation>
    </message>
    <message>
        <source>Twitter</source>
        <translation>Twitter</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Vivid</source>
        <translation>Éclatant</translation>
    </message>
    <message>
        <source>We really appreciate you taking the time to rate or write a review for Sunvale. Thank you!</source>
        <translation>Merci de prendre le temps de noter Sunvale ou de rédiger un avis. Nous l’apprécions vraiment !</translation>
    </message>
    <message>
        <source>WeChat could not be reached.</source>
        <translation>Impossible de joindre WeChat.</translation>
    </message>
    <message>
        <source>WeiXin</source>
        <translation>WeChat</translation>
    </message>
    <message>
        <source>Would you like to update to the latest version?</source>
        <translation>Voulez-vous passer à la dernière version ?</translation>
    </message>
    <message>
        <source>Your Fonts</source>
        <translation>Vos polices</translation>
    </message>
    <message>
        <source>\ held, or middle button held on the picture</source>
        <translation>\ maintenue, ou bouton du milieu maintenu sur l’image</translation>
    </message>
    <message>
        <source>an entry needs three numbers, found %1.</source>
        <translation>une entrée demande trois nombres, %1 trouvé(s).</translation>
    </message>
    <message>
        <source>more entries than LUT_3D_SIZE %1 allows (%2).</source>
        <translation>plus d’entrées que LUT_3D_SIZE %1 n’en permet (%2).</translation>
    </message>
    <message>
        <source>the keyword %1 comes after the table's entries.</source>
        <translation>le mot-clé %1 vient après les entrées de la table.</translation>
    </message>
    <message>
        <source>the table's entries begin before its LUT_3D_SIZE line.</source>
        <translation>les entrées de la table commencent avant sa ligne LUT_3D_SIZE.</translation>
    </message>
    <message>
        <source>the value %1 is outside 0 to 1.</source>
        <translation>la valeur %1 est hors de 0 à 1.</translation>
    </message>
    <message>
        <source>this is a 1D table (LUT_1D_SIZE); only 3D tables can be used as a filter.</source>
        <translation>c’est une table 1D (LUT_1D_SIZE) ; seules les tables 3D peuvent servir de filtre.</translation>
    </message>
</context>
</TS>
