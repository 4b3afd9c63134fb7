#ifndef QACTIONINFO_H
#define QACTIONINFO_H

#include <QString>

#include <array>

class QAction;

// What the action manager knows of one of its actions. Kept by the manager
// beside the action (the toolkit no longer carries user data on objects).
struct QActionInfo
{
    // Scopes 0 to 7 are ordinary (the editors' indices); 8 is always active.
    static constexpr int ScopeCount = 9;
    static constexpr int AlwaysActive = 8;

    uint id = 0;       // row of the caption table
    QString name;      // "file_save": shortcut file key, icon name, look-up key
    std::array<bool, ScopeCount> scopes{};
    QAction *shortcutAction = nullptr; // the shared hidden action with the keys; null: no keys

    bool inScope(int scope) const { return scope >= 0 && scope < ScopeCount && scopes[size_t(scope)]; }
};

#endif // QACTIONINFO_H
