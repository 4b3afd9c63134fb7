<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>AboutDlg</name>
    <message>
        <source>About...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author: %1. All rights reserved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Very special thanks to:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thanks to:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Acknowledgements</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;Zandrel is built with the Qt toolkit %1 (The Qt Company Ltd. and other contributors), used under the GNU Lesser General Public License version 3. Its source is published at https://download.qt.io/ and in the distribution&apos;s source packages.&lt;/p&gt;&lt;p&gt;The character set detection is uchardet, based on the universal charset detector of the Mozilla Foundation, used under the Mozilla Public License 1.1 (it is also offered under the GNU GPL 2 or later and the GNU LGPL 2.1 or later). Its source is published at https://www.freedesktop.org/wiki/Software/uchardet/.&lt;/p&gt;&lt;p&gt;Zandrel is scriptable with Lua 5.2 (Copyright © 1994― Lua.org, PUC-Rio), bound to C++ by luabind (Copyright © 2003 Daniel Wallin and Arvid Norberg), both under the MIT licence. Sprite and PNG data are compressed with zlib (Copyright © 1995• Jean-loup Gailly and Mark Adler), under the zlib licence, and libdeflate (Copyright © 2016 Eric Biggers), under the MIT licence. The Classic icons are made from the Breeze icon theme of KDE, under the GNU LGPL 3.&lt;/p&gt;&lt;p&gt;Zandrel is provided as is, without warranty of any kind, express or implied, including the warranties of merchantability and fitness for a particular purpose. In no event shall the authors be liable for any claim, damages or other liability arising from its use.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Legal information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddAnim</name>
    <message>
        <source>Add animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddPal</name>
    <message>
        <source>Reversed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddSom</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddSpr</name>
    <message>
        <source>Add sprites...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Axis:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Palette:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reversed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image&apos;s palette, if not already added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Force the specified palette (adapt the image)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exchange with the specified palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t crop the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop the image (before axis)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop the image (after axis)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AnimAlign</name>
    <message>
        <source>Alignment tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offset axis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offset CLSNs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize CLSNs (top-left)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize CLSNs (bottom-right)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scale CLSNs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operation:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inverse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select all</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AnimEditTxt</name>
    <message>
        <source>Edit animation as text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppPalDlg</name>
    <message>
        <source>Apply palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inverse</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BakDlg</name>
    <message>
        <source>Load backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a backup to be loaded:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Calculator</name>
    <message>
        <source>Calculator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Division by zero.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ClipDlg</name>
    <message>
        <source>Item name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DelGrp</name>
    <message>
        <source>Delete group</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EncDlg</name>
    <message>
        <source>Encoding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EngineFont</name>
    <message>
        <source>The file ends inside its header.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The header gives the %1 a negative position or size.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 starts beyond the end of the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file can&apos;t be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>description text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>font image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The font image is not a PCX image that can be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The font image is not an 8-bit image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font loading error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The font %1 can&apos;t be opened.
%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ErrorDlg</name>
    <message>
        <source>Issues</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Script messages</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExAxisDlg</name>
    <message>
        <source>X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra cross</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExpDlg</name>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entire group</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExpHtmlDlg</name>
    <message>
        <source>Export to HTML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-Mail:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home page:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horizontal line between commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command names in bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layout:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Acknowledgements, comments:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no character to export.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no layout in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The layout %1 could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 could not be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Palettes: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page %1 could not be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HyperText Markup Language (*.html)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page was written, but these pictures could not be: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FindDlgMlt</name>
    <message>
        <source>Find/Replace (multi-line)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GrpIdxDlg</name>
    <message>
        <source>Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GtoToDlg</name>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImgEdit</name>
    <message>
        <source>Sprite %1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blend mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the blending mode for all selected layers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the opacity for all selected layers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the current layer one place towards the top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the current layer one place towards the bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture of %1 x %2 pixels is too large for the image editor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory for a picture of %1 x %2 pixels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A picture of %1 x %2 pixels is too large for the image editor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory for another layer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layer %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprite not found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The specified sprite doesn&apos;t exists!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprite %1,%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to duplicate the layer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to merge the layers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The pasted picture of %1 x %2 pixels is too large for the image editor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to paste the picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A canvas of %1 x %2 pixels is too large for the image editor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory for a canvas of %1 x %2 pixels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to resize the picture to %1 x %2 pixels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rotation needs a finite angle in degrees.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to rotate the picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to flip the picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adapt image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to adapt the image to the new palette?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 holds no palette that can be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The palette could not be written to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture %1 of %2 x %3 pixels is too large for the image editor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 is not a readable PCX, PNG or BMP picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First of sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t open the previous sprite because you are in the first one now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End of sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t open the next sprite because the end has been reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sprites of group %1 need a canvas of %2 x %3 pixels, too large for the image editor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory for every sprite of group %1; the rest was left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture could not be written to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture&apos;s sprite archive is no longer open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture could not be flattened for the sprite.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture has changes that were not saved. Do you want to close the Image editor and discard them?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Layer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R&amp;otation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move &amp;layer up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M&amp;ove layer down</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImgEditPalette</name>
    <message>
        <source>Foreground color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background color</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImgInfoDlg</name>
    <message>
        <source>Properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RGBA (indexed color)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RGBA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImgResizeDlg</name>
    <message>
        <source>Resize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nearest Neighbor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bilinear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EPX + Nearest Neighbor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EPX + Bilinear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HQ + Nearest Neighbor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HQ + Bilinear</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Action list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to close Zandrel?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MugRunDlg</name>
    <message>
        <source>Run in M.U.G.E.N.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the target:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M.U.G.E.N. will fail if you try to test a char created with a new format in an older version (default format is 1.1).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MugenDlg</name>
    <message>
        <source>M.U.G.E.N.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Executable:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>೜one:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current char vs current char</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current char vs current char AI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current char vs KFM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current char vs KFM AI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KFM vs KFM on current Stage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current motif</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KFM vs KFM on current motif</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%0: the current project; %1, %2 and so on: the open projects in tab order; %exe: the executable, when the line begins with a launcher (&quot;wine %exe %0 %0&quot;).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameters:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M.U.G.E.N. executable (*.exe);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*);;M.U.G.E.N. executable (*.exe)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M.U.G.E.N. executable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M.U.G.E.N. icon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Portable Network Graphic (*.png)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give the M.U.G.E.N. a name: it tells it apart in the list and when a test run asks which one to start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the M.U.G.E.N. executable: a test run starts it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OffsetDlg</name>
    <message>
        <source>Offset viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flip horizontally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flip vertically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Animation 1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Animation 2:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Request confirmation on exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask to save palettes (Project: Save / Save as)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Request confirmation on delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make a backup on load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable the file modification watcher</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort file names from the open dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save only modified files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cache:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory (maximum speed)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hard disk (low memory usage)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable compression</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contact:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M.U.G.E.N.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preset:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Iconset:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stylesheet:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colorset:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard shortcuts:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use OpenGL hardware acceleration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crosshair:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modern</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprite:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Animation:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprite over guide lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLSN over axis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert sprite axis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Onion Skin effect:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opacity:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monochrome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lighter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Darker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default (240p)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default (480p)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default (720p)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default (1080p)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The position above is based on the sprite axis.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Small range (up to 4X)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Large range (up to 8X)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprite&apos;s axis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center of workspace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom mode:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center of zoom:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLSN opacity:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line numbers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folding markers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight current line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight blocks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parenthesis matching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current line navigation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor font:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default code page:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Used when Universal Encoding Detector can&apos;t detect the code page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save colorset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zandrel 3 Colorset (*.xml)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra crosshair</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprite crosshair</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Portable Network Graphic (*.png)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zandrel 3 Configuration (*.zdc3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The configuration could not be written to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a configuration that can be read.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OrderDlg</name>
    <message>
        <source>Wrong sprite order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some sprites must be moved to another location to receive the character palette.
Affected sprites:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto organize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PalDlg</name>
    <message>
        <source>Reversed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image&apos;s palette, if not already added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Force the specified palette (adapt the image)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exchange with the specified palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PalEditor</name>
    <message>
        <source>Advanced palette editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue to Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue to Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green to Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green to Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red to Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red to Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lighter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Darker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monochrome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fire</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sapphire</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color selection:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mask&apos;s color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hue / saturation:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>H</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RGB:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image or palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read as a palette: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read as an image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This image is color indexed. Do you want to load the palette?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inserting palette in the images... please wait!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert the palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These images could not be read or written and were left as they were:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generating palette... please wait!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The palettes or images shown have changes that were neither committed to the sprites nor saved. Do you want to close the editor and discard them?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The palettes or images shown have changes that were not saved. Do you want to close the editor and discard them?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PalFXDlg</name>
    <message>
        <source>PalFX editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mul</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Period:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as template...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Templates:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert in the editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XML Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The template &quot;%1&quot; is not valid XML; the values are unchanged.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PalFX template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a PalFX template; the values are unchanged.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Template name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be a template name: it must not be empty, start with a dot or hold a slash.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your template &quot;%1&quot; exists. Replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The template could not be saved to &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjDlg</name>
    <message>
        <source>Project template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Templates must lie in a folder of their own; not listed: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QAbstractTableModel</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QActionManager</name>
    <message>
        <source>Conflict!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This shortcut conflict with another that resides in the same scope.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Function</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is not a shortcuts file.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QAnimSpriteWorkspace</name>
    <message>
        <source>Action %1, frame %2 of %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QAnimations</name>
    <message>
        <source>Save AIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can&apos;t save an empty AIR because M.U.G.E.N. will not open it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to discard the changes made in the animations?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QAnimationsEditor</name>
    <message numerus="yes">
        <source>%n animation(s) were imported!</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 FPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collision &amp;boxes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QColorsetManager</name>
    <message>
        <source>Comments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Block header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>String</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Block parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter literal value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Block controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Constant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Matched parenthesis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Matched parenthesis range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Block range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line highlight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLSN 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLSN 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLSN 1 Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLSN 2 Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be written whole.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDialogPrompt</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QFileWatcherManager</name>
    <message>
        <source>File modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; has been modified. Do you want to reload all other instances of this file now?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QHistoryManager</name>
    <message>
        <source>Warning!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list of recent files could not be saved to &apos;%1&apos;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; doesn&apos;t exists. Do you want to remove it from the history?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is not a list of recent files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QImportDialog</name>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only the indexes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep numbering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Renumber</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QInterface</name>
    <message>
        <source>Main</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The documentation is not installed (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No script engine is installed: %1 cannot run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The shortcuts could not be saved to &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(unknown part)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files could not be written; the project keeps its unsaved changes:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save the palettes of the group 1 based on the definitions (palette 1,x = palx in DEF)?
Choose No to ignore palettes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You want to save the file as UTF-8? This ensures that all characters are saved in the same form in which they are viewed in the program. Otherwise, the source encoding detected when the file was opened will be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Creating backup...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading backup...</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>... and %n more</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>No issues found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving project for testing...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Palette warning!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zandrel not found the character palette. To view all sprites properly you must select an external palette file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Storyboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System screens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fight HUD &amp; effects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project: %1, Version: M.U.G.E.N. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n error(s) found!</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n warnings found!</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; does not exist or cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; could not be loaded; no project was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You want to save %1 and its other text files as UTF-8? This ensures that all characters are saved in the same form in which they are viewed in the program. Otherwise, the source encoding detected when each file was opened will be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The palette &apos;%1&apos; could not be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the sprites file %1 as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the animations file %1 as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the commands file %1 as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the states file %1 as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the sounds file %1 as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The preset &quot;%1&quot; (%2) could not be used: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The preset &quot;%1&quot; is used instead.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No preset could be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The help pages could not be shown: no web browser was found to open them.
They are in the folder %1; open %2 in a web browser.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run in M.U.G.E.N.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; came while Zandrel was closing, and Zandrel could not be started again to open it. Open it once Zandrel has closed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QLuaDialog</name>
    <message>
        <source>exec: the dialog is already waiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exec: a dialog waits only as a window, and this one is a widget inside its parent</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QLuaEnums</name>
    <message>
        <source>bad argument: %1 %2 is none of %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad argument: %1 %2 is not an integer (%3 to %4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad argument: %1 %2 out of range (%3 to %4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad argument: %1 %2 out of range (0 to %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad argument: %1 %2 is not an integer (0 to %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad argument: %1 %2 has bits %1 has not (0x%3; its bits are 0x%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad argument: %1 &quot;%2&quot; names none of its values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad argument: %1 %2 is not one of its values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad argument: %1 takes a number or the name of one of its values, not a boolean</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QLuaLayout</name>
    <message>
        <source>a layout cannot hold itself</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a stacked layout holds widgets only</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QLuaStateScope</name>
    <message>
        <source>Further errors in handlers are not shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error in a handler: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMessageList</name>
    <message>
        <source>DEF(%1): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(%1%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>palette </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SFF%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AIR(%1): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CMD(%1): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ST %1(%2): %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SND%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMugenModel</name>
    <message>
        <source>It is not a configuration file.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMugenSyntaxHierarchy</name>
    <message>
        <source>Commands</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMugenSyntaxProcessor</name>
    <message>
        <source>Unexpected token &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>This parameter requires %n value(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Syntax error - code ends before line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing required parameter &apos;%1&apos; for the &apos;%2&apos; controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space required after State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong StateDef</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller invalid for the M.U.G.E.N. version of the current project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State controller deprecated in the M.U.G.E.N %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;Def&apos; type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;BG&apos; type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;BG Ctrl&apos; type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;State&apos; type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown parameter &apos;%1&apos; for the &apos;%2&apos; controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter invalid for the M.U.G.E.N. version of the current project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter deprecated in the M.U.G.E.N %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown parameter value &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expression nested too deeply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown trigger &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trigger invalid for the M.U.G.E.N. version of the current project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trigger deprecated in the M.U.G.E.N %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown constant &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;Remap&apos; parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;Remap&apos; value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;Defaults&apos; parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;Command&apos; parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown command key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;StateDef&apos; parameter &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;StateDef type&apos; value &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;StateDef movetype&apos; value &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;StateDef physics&apos; value &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;Quotes&apos; parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;Info&apos; parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown &apos;Palette Keymap&apos; parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown flip type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown transparency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown interpolation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; needs the player&apos;s ID in parentheses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; belongs to no player and cannot be redirected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing value</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to HTML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a character to export first.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QOrganizerEditor</name>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to delete the selected item(s)?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QPalFXModel</name>
    <message>
        <source>Blue - Violet - Crimson Burn</source>
        <comment>PalFX</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shock (bluish)</source>
        <comment>PalFX</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shock (Black &amp; White)</source>
        <comment>PalFX</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dust - Gray Burn</source>
        <comment>PalFX</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Evil (purple)</source>
        <comment>PalFX</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Evil (red)</source>
        <comment>PalFX</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fire</source>
        <comment>PalFX</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ice</source>
        <comment>PalFX</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red - Blood Burn</source>
        <comment>PalFX</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Poison (purple)</source>
        <comment>PalFX</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Poison (green)</source>
        <comment>PalFX</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yellow - Orange Burn</source>
        <comment>PalFX</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its first element is &lt;%1&gt;, where a template has &lt;palfx&gt;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It holds no XML element: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It holds no XML element.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The template could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QPalettesEditor</name>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to load the palettes from files?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add palettes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files could not be read as palettes and were not added:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to delete the palette?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read as a palette; the palette is unchanged.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving palettes...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save palettes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files could not be written:
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QPresetManager</name>
    <message>
        <source>It is not a preset name.</source>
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
        <source>It is not a preset.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QProject</name>
    <message>
        <source>The file &quot;%1&quot; does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; can&apos;t be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder of %1 already holds files of the names its project gives:
%2
Do you want to replace them?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file may not be written there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project was not saved: without its %1 file the new DEF would name a file that does not exist. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the palette 1,%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the animations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the states</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The DEF names &quot;%1&quot; for %2, but the project holds %2 of &quot;%3&quot;: saving the palettes asks which file to keep.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The DEF names &quot;%1&quot; for %2, but the project holds %2 of &quot;%3&quot;: saving asks which file to keep.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; could not be read. Nothing was saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes: open %1 (the project reads %2 from it; changes not saved are lost).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes: save %1 as %2, the name the DEF gives.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The DEF names &quot;%1&quot; for %2, but the project holds %2 of &quot;%3&quot;.

%4
No: keep %3 and set the DEF&apos;s line back to it.
Cancel: save nothing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project was not saved: its %1 file would not be written with the others. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The DEF names no file for %1, but the project holds %1 of &quot;%2&quot;: saving asks whether the DEF names it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The DEF names no file for %1, but the project holds %1 of &quot;%2&quot;.

Yes: save %2 all the same; the DEF then names no file for %1.
No: keep %2 and put a line naming it back into the DEF.
Cancel: save nothing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The DEF&apos;s other lines naming %1 then name %2 too.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its folder is made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closing a project that was never saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closing the project &apos;%1&apos;, which was never saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closing the project %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closing the project &apos;%1&apos; (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The palettes %1 name one file, &quot;%2&quot;, but the colours of %3 differ from those of %4: one file cannot keep both.

Yes: write %3 into a file of its own, &quot;%5&quot;, beside the DEF, whose line then names it:%6
No: write %3 into &quot;%2&quot;; %4 then show the same colours.
Cancel: write nothing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only the copy is written so; the project stays as it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shared palette file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QProjectFile</name>
    <message>
        <source>Discard changes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QQuickFind</name>
    <message>
        <source>Regular expression</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circular</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QRGBPalette</name>
    <message>
        <source>The file does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is not a readable %1 picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture holds no palette: only an 8-bit picture with colours has one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is no palette: an ACT palette holds 768 bytes, and this file holds %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is not a valid %1 palette.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QRemapModel</name>
    <message>
        <source>Src Grp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Src Num</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dst Grp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dst Num</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QSCtrlManager</name>
    <message>
        <source>The file could not be written whole.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a template name.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QScriptRunner</name>
    <message>
        <source>Tool script error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QScriptState</name>
    <message>
        <source>The script</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The script %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Script running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has been running for %2 seconds.
Stop it? What it changed so far stays, and can be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open %1: no such script</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was stopped by the user after %2 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>[%n more characters left out]</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QSffReader</name>
    <message>
        <source>Sprite loading error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1(%2): The file is damaged or is not a valid SFF file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1(0): The file is not a SFF file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1(0): SFF version &apos;%2.%3.%4.%5&apos; not supported yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1(%2): Sprite incorrectly linked to the index %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1(%2): Sprite incorrectly linked to the palette index %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QSffWriter</name>
    <message>
        <source>Sprite saving error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SFF version &apos;%1&apos; can&apos;t be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t write the file:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occurred when saving the sprite %1.
Can&apos;t create a buffer for the image data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occurred when saving the sprite %1.
Can&apos;t create the PCX file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occurred when saving the sprite %1.
The file would be too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occurred when saving the sprite %1.
Can&apos;t compress the image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file would be too large.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QSoundPlayer</name>
    <message>
        <source>No audio output was found: sounds cannot be heard on this machine.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The audio output could not be started: sounds cannot be heard on this machine.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The audio output could not be started (%1): sounds cannot be heard on this machine.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the device could not be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the device could not be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the device was not fed in time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the audio system failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the output takes no format the sound can be converted to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the sound could not be converted for the output</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QSounds</name>
    <message>
        <source>Save SND</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can&apos;t save an empty SND because M.U.G.E.N. will not open it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to discard the changes made in the sounds?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty sound!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The group %2, index %3 is already in use by sound #%4!</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>... and %n more.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Export sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list %1 cannot be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sounds changed during the export, which was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound %1, %2: its sample cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not everything could be exported to %1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list %1 cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list %1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 is too large to be a sound list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some entries of the list %1 were not imported:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot; has no &quot;=&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: the file name is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: the file %2 was not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: the file %2 cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: the file %2 does not fit into a sound archive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot; needs a whole number from %3 to %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: this line cannot be read; the lines up to the next section were skipped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: the sound names no file and was left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list holds no [SoundDef] section.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound loading error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: The file is damaged: it lists %2 sounds, but only %3 could be read whole.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conflict</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The index %1 of the group %2 is already in use. Do you want to use the next available index?
Otherwise, choose Discard to skip this sound or No to insert as is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no free number below 65536 is left in group %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sound %1,%2 was left out: %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QSoundsEditor</name>
    <message>
        <source>Channels: ---
Sample rate: ---
Bits per sample: ---
Duration: ---</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channels: %1 (%2)
Sample rate: %3 Hz
Bits per sample: %4 bits
Duration: %5 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mono</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sounds (*.snd)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading sounds...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read as a sound archive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sounds could not be saved to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving sounds...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WAVEform Audio Format (*.wav)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zandrel Export (*.zde)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a WAV file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its format chunk is damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its samples are 32-bit floating point, which the engine cannot play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its data is compressed (format tag %1), which the engine cannot play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its samples have %1 bits; the engine plays 8 and 16 bits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it has %1 channels; the engine plays mono and stereo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its sample rate is 0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its data chunk claims %1 bytes, but only %2 follow in the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it has no format chunk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it has no data chunk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be read (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no free number below 65536 is left in group %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files were not added:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to delete the sound?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exporting sounds...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files could not be written:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing sounds...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can&apos;t import from the destination project!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No sound imported!</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n sound(s) were imported!</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>The text &quot;%1&quot; is not a valid regular expression.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No sound found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These sounds were not imported:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its group would be %1, past %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QSprite</name>
    <message>
        <source>Warning!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image to be set to the sprite %1, %2 (#%3) is larger than 65535 pixels; the sprite keeps its image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image to be set to the sprite %1, %2 (#%3) isn&apos;t color indexed.
For the current SFF version, the image will be converted to indexed with an optimized palette when you save the file.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QSpritePalette</name>
    <message>
        <source>Palette changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to use this colors in all other instances of this palette?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QSprites</name>
    <message>
        <source>Sprite saving error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SFF version &apos;%1&apos; can&apos;t be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t open the file %1 for writing:
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t write the file %1:
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save SFF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can&apos;t save an empty SFF because M.U.G.E.N. will not open it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can&apos;t save this SFF without palettes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty sprite!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sprite at index %1 is empty. You can&apos;t save a SFF file with an empty sprite.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty palette!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The palette at index %1 is empty. You can&apos;t save a SFF file with an empty palette.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to discard the changes made in the sprites and/or palettes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The group %2, index %3 is already in use by sprite #%4!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The group %2, index %3 is already in use by palette #%4!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Required sprite %1, %2 is missing!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indexed sprite without palette!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image format not supported for the current version (automatic conversion to 8bit will be made on save)!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprite can&apos;t receive the group 1 (character) palette at his position!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>... and %1 more.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not write the sprite list %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown section &quot;[%1]&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not followed by &quot;=&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; needs a whole number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is out of range for &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list names more than %1 palettes; the rest is left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown key &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list names more than %1 sprites; the rest is left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; needs a group and an index.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no palette %1,%2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read the image file %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image file %1 cannot be a sprite.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is larger than %1 MB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprite loading error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read the sprite list %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprite list import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some lines of %1 could not be used:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files could not be written, so the list %1 was not written:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read the palette file %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sprite list %1 is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 is not a sprite list: it holds no [SpriteDef] or [PaletteDef] section.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SFF version &apos;%1&apos; holds indexed sprites only: the copy was not written, as it would convert the true-colour sprites of the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SFF 1.01 keeps only the palettes its sprites use and a character&apos;s palettes 1,1 to 1,12 that the DEF names a palette file for. These palettes are not saved: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1,%2 (palette %3,%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In SFF 1.01 a character&apos;s sprites 0,0 and 9000,0 show the character palette: these sprites lose the colours of their own palette: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save without them?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Palette %1,%2 is used by no sprite and is no character palette 1,1 to 1,12: an SFF 1.01 file drops it on saving.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confict</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The index %1 of the group %2 is already in use. Do you want to use the next available index?
Otherwise, choose Discard to skip this sprite or No to insert as is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no free index is left in group %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sprite %1,%2 was left out: %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QSpritesEditor</name>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading sprites...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving sprites...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving images...</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n more</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Could not write the image %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n image(s) were written; the saving stopped there.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Perfect axis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The axis is X: %1, Y: %2. Do you want to save this information to a file?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not write the axis file %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zandrel Export (*.zde)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exporting sprites...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing sprites...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can&apos;t import from the destination project!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No sprite imported!</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n sprite(s) were imported!</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>No image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 x %2 px (%3 bit) - %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>shared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unique</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Position: %1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horizontal guide: %1, Vertical guide: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The text &quot;%1&quot; is not a valid regular expression: %2 (at character %3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No sprite found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>larger than 65535 pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a readable PCX, PNG or BMP image, or too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no index below 65536 is left in group %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files were not added:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to delete the sprite?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sprite is colour indexed; only true-colour sprites have channels to split.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cropping sprites...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image %1 could not be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to crop the image?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These sprites were not imported:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its group would be %1, past 65535</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QStatesEditor</name>
    <message>
        <source>States %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the file as UTF-8?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The throw creator writes its throw with a script, and this program runs no scripts.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QSyntaxTextEditor</name>
    <message>
        <source>Save as UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You want to save the file as UTF-8? This ensures that all characters are saved in the same form in which they are viewed in the program. Otherwise, the source encoding detected when the file was opened will be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to discard the changes made in the text?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to discard the changes made in &apos;%1&apos;?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its code page lacks some of the characters; save it as UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QTextDocumentEditor</name>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No text found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line: %1, Column: %2, Line count: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Syntax error count: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, Unique commands: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encoding: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QTextFileEditor</name>
    <message>
        <source>Commands (*.cmd)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was not saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Definitions (*.def)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QTextWorkspace</name>
    <message>
        <source>State controller list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Code snippets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert code snippet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New code snippet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit code snippet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New State controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to line...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous syntax error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next syntax error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous deprecation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next deprecation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment/Uncomment selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid line! Do you want go to the last line?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to delete the state controller?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encoding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encoding:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The text has unsaved changes, which will be lost. Do you want to reload the file using the specified encoding?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to reload the file using the specified encoding?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Applying new options...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state controller template could not be saved to &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state controller template &quot;%1&quot; could not be deleted: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QThumbnailsEditor</name>
    <message>
        <source>Save image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Portable Network Graphic (*.png);;Personal Computer eXchange (*.pcx);;Bitmap (*.bmp)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving images...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These images could not be written:
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QTranslationUnit</name>
    <message>
        <source>Create a new project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the current project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close all projects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close all projects, except the current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save all files of the current project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save all files of the current project as a new project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a backup of the current project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load a backup of the current project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check errors in the current project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run the current project in M.U.G.E.N</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit the program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo the last change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo the last undo operation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut the selection to the clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy the selection to the clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste the selection from the clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find/Replace text in a single line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find/Replace text in multiple lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the left panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the right panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Organizer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the Organizer (right panel)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the Action list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the Calculator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the State controller template list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the text toolbar in all text editors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place the main axis at the center of the workspace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the sprite cross</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the animation cross</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the extra cross</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the Rulers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the Guide lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the CLSN 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the CLSN 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the CLSN 1 default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show/Hide the CLSN 2 default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the Options window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the Reference Documentation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the About window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor of definitions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor of sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor of animations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor of commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor of states</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor of sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New file (current editor)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open file (current editor)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save file (current editor)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as a new file (current editor)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Actual size (100%)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrease the zoom level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase the zoom level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the specifed line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the previous syntax error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the next syntax error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the previous deprecated element</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the next deprecated element</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment or uncomment the selected lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New definitions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open definitions from a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save definitions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save definitions as a new file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open sprites from a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save sprites as a new file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add one or more sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the current sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load a new image for the sprite from a file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save one or more sprites as image files...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save one or more sprites as image files (aligned)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove free borders from the current sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicate the current sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete a group of sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename a group of sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the Alignment Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the Image editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split the RGB channels of the current sprite as separate sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export one or more sprites...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import one or more sprites from an &apos;Export&apos; file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import one or more sprites from another opened project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import sprites cut from a sprite sheet image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch to the sprite of the current frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X axis:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y axis:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the previous group of sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the next group of sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move 1px to the left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the axis of the current sprite 1 pixel to the left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move 1px up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the axis of the current sprite 1 pixel up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move 1px to the right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the axis of the current sprite 1 pixel to the right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move 1px down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the axis of the current sprite 1 pixel down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decompress on load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the sprite decompressed after loading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show transparency color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the transparency color of the sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch to the sprite palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch to the palette of the sprite when it has one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OnionSkin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the previous and next sprites behind the current one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align with the guides (top, left)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align the sprite with the guides at the top left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align with the guides (top, right)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align the sprite with the guides at the top right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align with the guides (bottom, left)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align the sprite with the guides at the bottom left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align with the guides (bottom, right)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align the sprite with the guides at the bottom right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align with the guides (top, center)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align the sprite with the guides at the top center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align with the guides (bottom, center)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align the sprite with the guides at the bottom center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align with the guides (center, center)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align the sprite with the guides at the center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align with the guides (center, left)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align the sprite with the guides at the center left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align with the guides (center, right)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align the sprite with the guides at the center right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the previous sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the next sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all colors of the palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear the colors that no pixel uses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a new palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the current palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove all duplicate palettes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Define new colors to the palette from a file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the palette as a file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch the number of colors of the palette between 32 and 256</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remap the sprite pixels to the colors of the palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color picker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pick a color from the sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply the palette to the selected sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply the palette to the selected groups of sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the palette in the &apos;Advanced palette editor&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous group of palettes from the current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next group of palettes from the current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New animations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open animations from a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save animations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save animations as a new file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a new animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the current animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicate the current animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the current animation as text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the current animation as an animated GIF...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play the current animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop the animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a new frame after the current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the current frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a new attack box (CLSN 1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a new collision box (CLSN 2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected collision boxes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove all collision boxes of the current frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove all collision boxes of every frame of the current animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch the type of the selected collision boxes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch the selected collision boxes between frame and default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy the collision boxes of the previous frame to the current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import one or more animations from another opened project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flip:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transparency:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dest:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start loop in this frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X scale:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y scale:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angle:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interpolate:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blend</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vertically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horizontally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Both</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtraction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open commands from a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save commands as a new file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New states</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open states from a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save states</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save states as a new file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the PalFX editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the Offset viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the Throw creator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New State controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open sounds from a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save sounds as a new file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add one or more sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the current sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load a new WAV for the sound from a file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the sound as WAV...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicate the current sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete a group of sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename a group of sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play the current sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play the current sound with infinite loop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop the sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export one or more sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import one or more sounds from an &apos;Export&apos; file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import one or more sounds from another opened project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the previous group of sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to the next group of sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BGs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single step</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Versus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Victory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layer:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Position link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Animation:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprite group:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprite index:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delta X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delta Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velocity X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velocity Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tile X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tile Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacing:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X top:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X bottom:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y start:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y delta:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sin X amplitude:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sin X period:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sin X phase:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sin Y amplitude:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sin Y period:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sin Y phase:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Foreground</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parallax</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dummy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move one position up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move one position down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move ten positions up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move ten positions down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to the top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to the bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Organize automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thumbnails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add selected to the current animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add all to the current animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New animation with selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New animation with all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save selected images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z offset:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z offset link:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset BG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local coord X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local coord Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P1 start:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P2 start:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bound left:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bound right:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bound high:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vert. follow:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Floor tension:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tension:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a palette from a file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save current palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the current palette to a file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open an image with its palette...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the image with the current palette...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interval of selected colors in gradient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the duplicate colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add different colors from the other palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Optimized palette for the current image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort colors by tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate a minimal grayscale palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate palette from images...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert the current palette in the images...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo the last change of the palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adapt image to the palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the image pixels to the nearest colors of the palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert all colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert every color of the palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as group/index...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the palette to a sprite of the given group and index...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply the changes to the palette being edited</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit sprite changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply the changes to the palette and the pixels of the sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply the effect to the selected colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset the effect values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send selection to the left palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send selection to the right palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send selected colors to the left palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send selectied colors to the right palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rectangle selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eraser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remap pen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paint bucket</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open an image from a file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the current group in separate layers...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the previous sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the next sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the image to a new file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save each layer as a sprite based on the group and index of the layers&apos;s name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save all layers merged as a new sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split the viewport with the Original size at left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Canvas properties (format and size)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize all layers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rotate all layers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flip all layers horizontally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flip all layers vertically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove free borders from the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the entire canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear any selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert the current selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a new layer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the current layer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicate the current layer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge all visible layers into one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge all layers into one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all colors of the palette to default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert code snippet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert a code snippet at the cursor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New code snippet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new code snippet from the selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit code snippet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the code snippets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All supported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close &amp;all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;lose others</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sa&amp;ve as...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create &amp;backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loa&amp;d backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check &amp;errors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run &amp;in M.U.G.E.N</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Find/Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find/Replace (&amp;multi-line)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left &amp;panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ri&amp;ght panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Organizer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Action &amp;list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;alculator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clip&amp;board container</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State co&amp;ntroller list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Text toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Central&amp;ize axis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Sprite cross</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ani&amp;mation cross</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Extra cross</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Rulers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G&amp;uide lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;CLSN 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLSN &amp;2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLSN &amp;1 default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLSN 2 &amp;default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export to HTML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Script editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reference Documentation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open &amp;recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a recent project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Actual size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Decrease zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Increase zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;ode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Go to line...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous &amp;syntax error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Next syntax error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Previous deprecation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next &amp;deprecation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Comment/Uncomment selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Definitions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sp&amp;rites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Change image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sav&amp;e image (aligned)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cro&amp;p image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D&amp;uplicate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete &amp;group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Rename group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A&amp;lignment Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image edi&amp;tor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split c&amp;hannels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xport...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I&amp;mport...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import from another pro&amp;ject...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import &amp;from a sprite sheet...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;witch to the frame&apos;s sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pa&amp;lettes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;lear all unused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;move all duplicates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;hange...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save as...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch color count (&amp;32-256)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R&amp;emap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exchange position &amp;of selected colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color &amp;picker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets &amp;the color of the selected slots</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Appl&amp;y to the sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply to the &amp;groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ad&amp;vanced palette editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Animations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text &amp;mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit as text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as animated &amp;GIF...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add &amp;frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete f&amp;rame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Appl&amp;y time to all next frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply fl&amp;ip to all next frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply transparen&amp;cy to all next frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add CLSN 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add &amp;CLSN 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete selected CLSNs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D&amp;elete all CLSNs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete all CLSNs &amp;of the current animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Switch CLSN type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;witch CLSN default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy CLSNs of &amp;the previous frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Use these CLSNs in all other instances of this frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;States</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View variable &amp;usage list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Insert variable usage log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;PalFX editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O&amp;ffset viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Throw creator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;ounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Change WAV...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;WAV...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play with &amp;loop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Current group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Previous sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Next sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Layers as sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New sprite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Centralize canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Resize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Rotate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flip &amp;horizontally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Flip vertically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Deselect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Invert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add &amp;from sprite...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge &amp;visible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Merge all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QUserPrompt</name>
    <message>
        <source>Not asked: no event loop runs while Qt %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QXmlParser</name>
    <message>
        <source>XML Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemapDlg</name>
    <message>
        <source>Remap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RenGrp</name>
    <message>
        <source>Rename group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New group:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RotImgDlg</name>
    <message>
        <source>Rotate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angle:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nearest Neighbor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bilinear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EPX</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HQ</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SCtrlEdit</name>
    <message>
        <source>State controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SaveItem</name>
    <message>
        <source>Current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interval</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SaveSpr</name>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the format to be saved:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M.U.G.E.N. Beta</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M.U.G.E.N. 1.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M.U.G.E.N. 1.1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8 bits only, other formats will be converted to 8 bits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 / 8 bits, other formats will be converted to 8 bits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 / 8 / 24 / 32 bits, other formats will be converted to 24 bits</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScriptEd</name>
    <message>
        <source>Script Editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export for translation...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text output (debug)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Common</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Code snippet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The script has unsaved changes. Save them first?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open script</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The script %1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no such script</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save script</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The script could not be saved to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lua Script (*.lua)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Script error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must save the script before use this function.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save for translation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Qt translation sources (*.ts)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The translation source could not be written to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScriptProjectTemplates</name>
    <message>
        <source>Template script error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SffVersionDlg</name>
    <message>
        <source>Save sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the SFF version to save:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShareDlg</name>
    <message>
        <source>Implicit sharing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following items share the same data of the current. Define what you want to continue to share the data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share with selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No sharing</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SnipDlg</name>
    <message>
        <source>Code snippet editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save code snippet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not a code snippet. Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; could not be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save for translation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SnipFieldDlg</name>
    <message>
        <source>Add field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>String</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Integer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Float</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values (title):</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SprAlign</name>
    <message>
        <source>Alignment tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inverse</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SprSheetDlg</name>
    <message>
        <source>Sprite sheet importer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open sprite sheet...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic detection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selection tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw a new region; click a region to select it, drag it or its handles to change it, Delete removes it, Ctrl-drag moves the view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First index:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add as sprites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add every region as a new sprite after the current one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n region(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>it is not a readable PCX, PNG or BMP image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds no palette: a PCX picture ends with its 256 colours, and this file is cut short before them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open sprite sheet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TabImport</name>
    <message>
        <source>Import from another project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ThrowCreator</name>
    <message>
        <source>Throw script error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The character already has states numbered %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The states %1 are the engine&apos;s common states (numbers below 200 and 5000 to 5999), which every character uses: a state of the character with such a number replaces the engine&apos;s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The throw needs three states of its own: insert it as the states %1, %2 and %3 instead?
No inserts it as the states %4 to %5 all the same; Cancel goes back to the throw creator.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The first of the throw&apos;s three states. Numbers below 200 and from 5000 to 5999 are the engine&apos;s common states; the number proposed is the first free one from 800 on.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ThrwDlg</name>
    <message>
        <source>Throw Creator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>StateDef:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Animation:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Throwing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bind:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spr priority:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X velocity:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y velocity:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thrown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VarDlg</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>StateDef number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>StateDef name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>StateDef number and name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only used variables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One per line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Float</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Integer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>animimport</name>
    <message>
        <source>Import from another project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import sprites</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>fileutils</name>
    <message>
        <source>The file &quot;%1&quot; could not be read: %2

It was set aside as &quot;%3&quot;; the defaults are used in its place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; could not be read: %2

It could not be set aside either; the defaults are used in its place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Damaged settings file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is a FIFO, not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is a device, not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It was refused.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no file name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is not a file on a disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It holds more than %1 bytes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing canceled by the application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be put in place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is already open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file may not be written there.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>sprimport</name>
    <message>
        <source>Import from another project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Palette:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image&apos;s palette, if not already added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Force the specified palette (adapt the image)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exchange with the specified palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
