#ifndef VANTOREL_ICON_PROVENANCE_H
#define VANTOREL_ICON_PROVENANCE_H

// Part of the vantorel_output library (no widgets), shared by the window
// program and the command line: link vantorel_output.

#include <QImage>
#include <QString>
#include <QtGlobal>

// How an icon was made; saved PNG streams carry it as text chunks.
struct IconProvenance {
    QString prompt;
    QString negativePrompt;
    qint64 seed = 0;
    QString engineLibrary;
    QString programVersion;
};

// PNG text chunk keywords, one for each field above.
inline constexpr const char* PromptKeyword = "Prompt";
inline constexpr const char* NegativePromptKeyword = "Negative prompt";
inline constexpr const char* SeedKeyword = "Seed";
inline constexpr const char* EngineLibraryKeyword = "Engine library";
inline constexpr const char* ProgramVersionKeyword = "Software";

// The program's version, e.g. "0.1".
QString ProgramVersion();

// The provenance of a run of this program: the engine library's platform file
// name and "Vantorel " followed by the program's version.
IconProvenance ProvenanceOfRun(const QString& prompt, const QString& negativePrompt, qint64 seed);

// Stores the provenance as the image's text under the keywords above; Qt's PNG
// writer writes each as a text chunk.
void AttachProvenance(QImage& image, const IconProvenance& provenance);

// Reads what AttachProvenance stored (or a PNG's text chunks that an image
// reader loaded); a missing or malformed seed reads as 0.
IconProvenance ProvenanceOf(const QImage& image);

#endif
