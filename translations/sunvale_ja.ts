<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>Sunvale</name>
    <message>
        <source>&quot;%1&quot; is not a finite number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 needs three numbers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept the crop, or an alert&apos;s default button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bronze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel the crop, the picker, the text panel or an alert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Canceled!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clarify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Q, Ctrl+W</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z, Ctrl+Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DOMAIN_MIN must be below DOMAIN_MAX in every channel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag a caption to move it; double-click it to edit its text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dusk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Effects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Elegant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Escape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F1, ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Faded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fashion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Film</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Haze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Holiday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IceBlue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LUT_3D_INPUT_RANGE needs two numbers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LUT_3D_SIZE %1 is outside %2 to %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LUT_3D_SIZE is given twice.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LUT_3D_SIZE needs one whole number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Laguna</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mild</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move between the console&apos;s controls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the selected caption by a point (with Shift: ten)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Photos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No camera is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No camera. Choose a photo with the album button.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open File…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Photo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a photo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press the control in the ring; arrow keys move a slider</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rate/Review</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rate/review in App Store</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the filter “%1”?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected caption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Return</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving and sharing are coming in the next version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sepia</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shared!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide this list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the photo without light and filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space, Return</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sweet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file has no LUT_3D_SIZE line; it is not a 3D colour table.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is %1 MB; a colour table file may be at most %2 MB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is neither a .cube table nor a picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is not a picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is too large to be a recipe.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The filter cannot be saved in the filters folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The filter could not be imported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The filter could not be removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The filters folder cannot be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The original photo is no longer available. Please take or pick it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The photo could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The photo could not be taken.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture cannot be decoded: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture could not be composed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture is %1 × %2 pixels; a Hald table is a square of 8, 27, 64, 125, 216, 343 or 512 pixels a side.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture is damaged or incomplete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture is too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture is too large: %1 megapixels, the limit is %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recipe could not be written to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table has %1 entries; LUT_3D_SIZE %2 needs %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are already %1 filters of your own; remove one to add another.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is a new version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no picture to write a recipe for.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This photo can&apos;t be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This recipe can&apos;t be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Violet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vivid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We really appreciate you taking the time to rate or write a review for Sunvale. Thank you!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would you like to update to the latest version?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>\ held, or middle button held on the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an entry needs three numbers, found %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>more entries than LUT_3D_SIZE %1 allows (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the keyword %1 comes after the table&apos;s entries.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table&apos;s entries begin before its LUT_3D_SIZE line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the value %1 is outside 0 to 1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this is a 1D table (LUT_1D_SIZE); only 3D tables can be used as a filter.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
