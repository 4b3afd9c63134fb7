#ifndef INSTALLMUGENSYNTAX_H
#define INSTALLMUGENSYNTAX_H

// Hands the model the engine-language tables and processor of the code
// editor: from then on "syntax_mugen.xml" is read into QMugenSyntaxProperties
// and every engine-language text gets a QMugenSyntaxProcessor that checks.
// Call it once at start-up, before any text exists (tables already loaded by
// the model's start-up are read again). uninstallMugenSyntax() gives the
// model its own back, and reads tables at once again.
void installMugenSyntax();
void uninstallMugenSyntax();

// On true, an engine-language table made from then on (by the model's
// start-up) reads its file only at its first need: a processor made for a
// text that has characters, the first characters of an empty text (a new
// project's, whose processor then checks it again), or
// ensureMugenSyntaxLoaded(). The program's window needs no table to come up. Whatever reads mugenSyntaxProperties() directly, not
// through a text's processor, calls ensureMugenSyntaxLoaded() first; false
// makes the next tables read at once again (a table already put off still
// waits for its need).
void setMugenSyntaxLoadDeferred(bool deferred);
// Reads the engine-language table now if its reading was put off; nothing
// otherwise (also before any table exists).
void ensureMugenSyntaxLoaded();

#endif // INSTALLMUGENSYNTAX_H
