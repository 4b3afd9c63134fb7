<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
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
    <name>MainWindow</name>
    <message>
        <source>Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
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
        <source>Ask to save palettes (File: Save / Save as)</source>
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
        <source>Open all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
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
        <source>Tool scripts cannot run yet: scripting is not built yet (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not built yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This command is not built yet.</source>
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
</context>
<context>
    <name>QPlaceholderEditor</name>
    <message>
        <source>The %1 editor is not built yet.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QPlaceholderWorkspace</name>
    <message>
        <source>The %1 workspace is not built yet.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>The palette editor is not built yet.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
