#ifndef INSTALLMUGENSYNTAX_H
#define INSTALLMUGENSYNTAX_H

// Hands the model the engine-language tables and processor of the code
// editor: from then on "syntax_mugen.xml" is read into QMugenSyntaxProperties
// and every engine-language text gets a QMugenSyntaxProcessor that checks.
// Call it once at start-up, before any text exists (tables already loaded by
// the model's start-up are read again). uninstallMugenSyntax() gives the
// model its own back.
void installMugenSyntax();
void uninstallMugenSyntax();

#endif // INSTALLMUGENSYNTAX_H
