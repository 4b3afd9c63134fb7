#ifndef QEDITORPANELS_H
#define QEDITORPANELS_H

// What surroundings an editor uses while it is current.
enum QEditorPanels {
    ExtraToolbar = 1,        // the "Extra" toolbar shows "extra" and the workspace's definition
    EditorPanel = 2,         // the left panel may be shown
    ExtraEditorPanel = 4,    // the right panel may be shown
    StateControllerList = 8  // the text workspace offers its state-controller list
};

// Indices meaning "none".
constexpr int NoEditor = 9;
constexpr int NoExtraEditor = 4;
constexpr int NoWorkspace = 4;

#endif // QEDITORPANELS_H
