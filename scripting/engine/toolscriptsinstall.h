#ifndef TOOLSCRIPTSINSTALL_H
#define TOOLSCRIPTSINSTALL_H

// Gives the shell's Tools menu the script index's "tool" scripts, their
// translated titles and the runner. The index (shipped scripts beside the
// executable, the user's own in the configuration folder) is made on first
// use and read again each time the menu is built.
void installToolScripts();

#endif // TOOLSCRIPTSINSTALL_H
