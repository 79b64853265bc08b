/*
 * Builds an icon's provenance for a run, stores each field as image text under the header's
 * keywords, and reads the same keywords back, so what AttachProvenance writes ProvenanceOf
 * returns.
 */
#include "IconProvenance.h"

#include "StableDiffusion.h"

QString ProgramVersion()
{
    // VANTOREL_VERSION must be defined as a string literal when this file is built.
    return QStringLiteral(VANTOREL_VERSION);
}

IconProvenance ProvenanceOfRun(const QString& prompt, const QString& negativePrompt, qint64 seed)
{
    // The values go in the struct's field order.
    return {prompt, negativePrompt, seed, QString::fromLatin1(SDLibraryFileName),
            QStringLiteral("Vantorel ") + ProgramVersion()};
}

void AttachProvenance(QImage& image, const IconProvenance& provenance)
{
    image.setText(QString::fromLatin1(PromptKeyword), provenance.prompt);
    image.setText(QString::fromLatin1(NegativePromptKeyword), provenance.negativePrompt);
    // The seed is stored as decimal text.
    image.setText(QString::fromLatin1(SeedKeyword), QString::number(provenance.seed));
    image.setText(QString::fromLatin1(EngineLibraryKeyword), provenance.engineLibrary);
    image.setText(QString::fromLatin1(ProgramVersionKeyword), provenance.programVersion);
}

IconProvenance ProvenanceOf(const QImage& image)
{
    // toLongLong gives 0 for missing or malformed text, so a seed of 0 and no seed read the same.
    return {image.text(QString::fromLatin1(PromptKeyword)), image.text(QString::fromLatin1(NegativePromptKeyword)),
            image.text(QString::fromLatin1(SeedKeyword)).toLongLong(),
            image.text(QString::fromLatin1(EngineLibraryKeyword)),
            image.text(QString::fromLatin1(ProgramVersionKeyword))};
}
