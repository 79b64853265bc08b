/*
 * Turns the program's argument list into a TCliCommand and checks every option and every output
 * place before any picture is made. ParseCliCommand hands all options to a QCommandLineParser and
 * answers --help and --version at once. It then picks one mode (--upscale, --bundle, --set or a
 * single --prompt); each mode refuses the options that do not belong to it through RejectWith and
 * fills in the command. The pictures are not listed in advance: iconAt is a closure that holds
 * copies of the checked values and builds each TIconOrder when it is asked for. Every user error
 * is thrown as SDError through Fail.
 */
#include "CliCommand.h"

#include "BitmapWriter.h"
#include "IconBundle.h"
#include "IconProvenance.h"
#include "IconSetFile.h"
#include "RandomSeed.h"
#include "SDError.h"
#include "SvgFileName.h"
#include "TextTrim.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <limits>
#include <optional>

namespace {

// The type of a set's icons when --format is not given.
const QString DefaultSetFormat = QStringLiteral("png");

// No option has a description, because CliHelpText holds all of the help. Options with a value
// name take a value. For an option with two names, the last one is shown in messages: "-o, output"
// is shown as "--output".
struct Options {
    QCommandLineOption prompt{u"prompt"_qs, QString(), u"TEXT"_qs};
    QCommandLineOption negative{u"negative"_qs, QString(), u"TEXT"_qs};
    QCommandLineOption seed{u"seed"_qs, QString(), u"N"_qs};
    QCommandLineOption count{u"count"_qs, QString(), u"N"_qs};
    QCommandLineOption set{u"set"_qs, QString(), u"FILE"_qs};
    QCommandLineOption format{u"format"_qs, QString(), u"EXT"_qs};
    QCommandLineOption output{QStringList{u"o"_qs, u"output"_qs}, QString(), u"PATH"_qs};
    QCommandLineOption transparent{u"transparent"_qs};
    QCommandLineOption verbose{u"verbose"_qs};
    QCommandLineOption quiet{QStringList{u"q"_qs, u"quiet"_qs}};
    QCommandLineOption strict{u"strict"_qs};
    QCommandLineOption version{u"version"_qs};
    QCommandLineOption help{QStringList{u"h"_qs, u"help"_qs}};
    QCommandLineOption size{u"size"_qs, QString(), u"N"_qs};
    QCommandLineOption bundle{u"bundle"_qs, QString(), u"DIR"_qs};
    QCommandLineOption opaque{u"opaque"_qs};
    QCommandLineOption force{u"force"_qs};
    QCommandLineOption upscale{u"upscale"_qs, QString(), u"FACTOR"_qs};
    QCommandLineOption input{QStringList{u"i"_qs, u"input"_qs}, QString(), u"FILE"_qs};

    // The parser knows only the options listed here; one left out would make parse fail as
    // unknown.
    QList<QCommandLineOption> All() const
    {
        return {prompt, negative, seed,    count, set,  format, output, transparent, verbose, quiet,
                strict, version,  help,    size,  bundle, opaque, force, upscale, input};
    }
};

// Every user error leaves through here as an SDError. Because it is noreturn, callers need no
// return after a failed check.
[[noreturn]] void Fail(const QString& message) { throw SDError(message); }

// Uses the last name, so the q/quiet option is shown as "--quiet" and i/input as "--input".
QString OptionName(const QCommandLineOption& option) { return u"--"_qs + option.names().constLast(); }

// The option's value; an option given twice is a mistake, not an override.
QString SingleValue(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    // An option that is absent gives an empty string through value(0), so callers treat absent and
    // empty alike.
    const QStringList values = parser.values(option);
    if (values.size() > 1)
        Fail(QStringLiteral("%1 given more than once").arg(OptionName(option)));
    return values.value(0);
}

void RejectWith(const QCommandLineParser& parser, const QList<QCommandLineOption>& options, const QString& mode)
{
    // Names only the first option, in list order, that was given.
    for (const QCommandLineOption& option : options)
        if (parser.isSet(option))
            Fail(QStringLiteral("%1 cannot be used with %2").arg(OptionName(option), mode));
}

// Resolved against the working directory at the moment of parsing.
QString AbsolutePath(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// SVG is the engine's own document, which only a drawing job gives.
void RequireWritableExtension(const QString& fileName, bool svgAllowed = true)
{
    // A name whose only dot is its first character, such as "out/.png", passes the type test but
    // is still refused: its file name is all extension. Without SVG, the message's list ends in
    // "or .gif".
    const bool known = HasBitmapEncoder(fileName) || (svgAllowed && IsSvgFileName(fileName));
    if (!known || QFileInfo(fileName).fileName().lastIndexOf(u'.') == 0)
        Fail(QStringLiteral("cannot tell the file type of \"%1\": name it and end it in .ico, .png, .jpg, .bmp, "
                            ".tif%2")
                 .arg(fileName, svgAllowed ? u", .gif or .svg"_qs : u" or .gif"_qs));
}

// A folder the files can go into, checked before any picture is made.
void RequireWritableFolder(const QString& folder)
{
    // The checks run in this order so that the message names the first problem: missing, then not
    // a folder, then not writable.
    const QFileInfo info(folder);
    if (!info.exists())
        Fail(QStringLiteral("the folder \"%1\" does not exist").arg(folder));
    if (!info.isDir())
        Fail(QStringLiteral("\"%1\" is not a folder").arg(folder));
    if (!info.isWritable())
        Fail(QStringLiteral("cannot write into the folder \"%1\"").arg(folder));
}

// Saving refuses to replace anything but a regular file; say so before any picture is made.
void RequireReplaceableFile(const QString& path, const QString& shown)
{
    // A path that does not exist passes; it is made when saving. A path that exists must be a
    // regular file.
    const QFileInfo file(path);
    if (file.isDir())
        Fail(QStringLiteral("\"%1\" is a folder; name the file to write").arg(shown));
    if (file.exists() && !file.isFile())
        Fail(QStringLiteral("\"%1\" is not a regular file").arg(shown));
}

int PictureCount(const QCommandLineParser& parser, const Options& options)
{
    // Without --count, one picture is made.
    if (!parser.isSet(options.count))
        return 1;
    bool ok = false;
    const QString text = SingleValue(parser, options.count);
    // Parsed as 64-bit. A large value such as 5000 gets the "more than" message, while text that
    // is not a number, or one too large for 64 bits, gets the range message.
    const qlonglong count = text.toLongLong(&ok);
    // Zero and negative counts are refused here; counts above MaxPictureCount (1000) get their own
    // message below.
    if (!ok || count < 1)
        Fail(QStringLiteral("--count must be a whole number from 1 to %1, not \"%2\"").arg(MaxPictureCount).arg(text));
    if (count > MaxPictureCount)
        Fail(QStringLiteral("--count %1 is more than the %2 pictures one run makes; make them in several runs, each "
                            "with its own --seed")
                 .arg(count)
                 .arg(MaxPictureCount));
    return int(count);
}

// Checks in this order: an empty prompt, the output's type, its folder, then each numbered file.
// With -o icon.png and --count 3, the files icon-1.png to icon-3.png are checked under their
// absolute paths but named as the user wrote them.
void ReadSingleIcon(const QCommandLineParser& parser, const Options& options, const QString& output,
                    TCliCommand& command)
{
    const QString prompt = TrimControl(SingleValue(parser, options.prompt));
    if (prompt.isEmpty())
        Fail(QStringLiteral("--prompt is empty"));
    RequireWritableExtension(output);
    const QString path = AbsolutePath(output);
    RequireWritableFolder(QFileInfo(path).absolutePath());
    const int count = PictureCount(parser, options);
    for (int i = 0; i < count; ++i)
        RequireReplaceableFile(NumberedFileName(path, i, count), NumberedFileName(output, i, count));

    // With no --seed, each picture draws a random seed when iconAt is called. With one, picture
    // `index` gets SeedAfter(first, index).
    std::optional<qint64> firstSeed;
    if (parser.isSet(options.seed))
        firstSeed = ParseSeed(SingleValue(parser, options.seed), u"--seed"_qs);
    const QString negative = TrimControl(SingleValue(parser, options.negative));
    command.iconCount = count;
    // Everything is captured by value, so the closure stays usable after this function returns.
    command.iconAt = [=](qsizetype index) {
        return TIconOrder{prompt, negative, firstSeed ? SeedAfter(*firstSeed, index) : RandomSeed(),
                          NumberedFileName(output, int(index), count), NumberedFileName(path, int(index), count)};
    };
}

// The set's extension: --format with or without its dot.
QString SetExtension(const QCommandLineParser& parser, const Options& options)
{
    if (!parser.isSet(options.format))
        return DefaultSetFormat;
    const QString format = SingleValue(parser, options.format);
    // Only one leading dot is removed: ".png" and "png" both give "png". The message shows the
    // value exactly as given.
    const QString extension = format.startsWith(u'.') ? format.mid(1) : format;
    if (!IsBitmapExtension(extension))
        Fail(QStringLiteral("--format must be one of ico, png, jpg, bmp, tif or gif (with or without a dot), not "
                            "\"%1\"")
                 .arg(format));
    return extension;
}

// The icons of the --set file, each written into `folder` (command.outputFolder
// absolute): as a file of the entry's name, or as a bundle's folder named
// after the entry without the extension that made the names comparable.
// A bundle can go into the folder: it is no place the program keeps out of,
// and it holds nothing the bundle did not make, unless --force.
void RequireBundleFolder(const QString& path, const QString& shown, bool force)
{
    // Foreign entries are found under the bundle name taken from the folder itself.
    const QList<TForeignEntry> foreign = ForeignEntriesOfBundleFolder(path, IconBundleNameForFolder(path));
    // With --force, foreign entries are allowed here; WriteIconBundle then replaces or keeps them.
    if (!foreign.isEmpty() && !force)
        Fail(QStringLiteral("the folder \"%1\" holds files the bundle did not make: %2; give --force to write the "
                            "bundle anyway, replacing those with the name of a bundle's file or folder and keeping "
                            "the others")
                 .arg(shown, ForeignEntriesText(foreign)));
}

// Every entry's output is checked before any picture is made. The check uses the absolute folder;
// the message uses the folder as the user gave it.
void ReadSetEntries(const QCommandLineParser& parser, const Options& options, const QString& folder,
                    const QString& extension, bool bundles, TCliCommand& command)
{
    const QList<TIconSetEntry> entries = ReadIconSetFile(AbsolutePath(SingleValue(parser, options.set)), extension);
    QStringList names;
    for (const TIconSetEntry& entry : entries) {
        // For bundles, the entry's file name loses ".extension": with extension "png", "mail.png"
        // is shortened by 4 characters to "mail", which becomes the bundle's folder name.
        names.append(bundles ? entry.fileName.chopped(extension.size() + 1) : entry.fileName);
        if (bundles)
            RequireBundleFolder(QDir(command.outputFolder).filePath(names.constLast()),
                                QDir(folder).filePath(names.constLast()), command.force);
        else
            RequireReplaceableFile(QDir(command.outputFolder).filePath(names.constLast()),
                                   QDir(folder).filePath(names.constLast()));
    }
    // The value of --negative, used only for entries that have no "negative" of their own.
    const QString defaultNegative = TrimControl(SingleValue(parser, options.negative));
    command.iconCount = entries.size();
    // The closure takes its own copy of outputFolder, plus copies of entries and names, so it does
    // not depend on `command` staying alive.
    command.iconAt = [=, absoluteFolder = command.outputFolder](qsizetype index) {
        const TIconSetEntry& entry = entries[index];
        // An entry without a seed gets a random one at the moment it is asked for.
        return TIconOrder{entry.prompt, entry.negative.value_or(defaultNegative),
                          entry.seed ? *entry.seed : RandomSeed(), QDir(folder).filePath(names[index]),
                          QDir(absoluteFolder).filePath(names[index])};
    };
}

// The extension is read before the set file, so a bad --format fails before the set file is read.
// The folder may not exist yet; it is checked only when it does.
void ReadSet(const QCommandLineParser& parser, const Options& options, const QString& folder, TCliCommand& command)
{
    const QString extension = SetExtension(parser, options);
    command.outputFolder = AbsolutePath(folder);
    if (QFileInfo::exists(command.outputFolder))
        RequireWritableFolder(folder);
    ReadSetEntries(parser, options, folder, extension, false, command);
}

// Only --output, --input and the general flags (--verbose, --quiet, --strict) may come with
// --upscale.
TUpscaleOrder ReadUpscale(const QCommandLineParser& parser, const Options& options)
{
    RejectWith(parser,
               {options.prompt, options.negative, options.seed, options.count, options.set, options.format,
                options.transparent, options.size, options.bundle, options.opaque, options.force},
               u"--upscale"_qs);
    TUpscaleOrder order;
    // The factor is checked before the files, so a bad factor is reported even when -i or -o is
    // missing.
    order.factor = ParseUpscaleFactor(SingleValue(parser, options.upscale));
    const QString input = SingleValue(parser, options.input);
    order.outputName = SingleValue(parser, options.output);
    if (input.isEmpty() || order.outputName.isEmpty())
        Fail(QStringLiteral("--upscale needs -i FILE (the picture) and -o FILE (where to write it)"));
    order.input = AbsolutePath(input);
    RequireReadablePicture(order.input);
    // SVG is refused as the output, since an enlarged picture is a bitmap and SVG comes only from
    // a drawing job.
    RequireWritableExtension(order.outputName, false);
    order.output = AbsolutePath(order.outputName);
    // The output's folder must already exist.
    RequireWritableFolder(QFileInfo(order.output).absolutePath());
    RequireReplaceableFile(order.output, order.outputName);
    return order;
}

// One bundle for --prompt into the folder, or one for each entry of --set into
// a folder of the entry's name within it.
void ReadBundles(const QCommandLineParser& parser, const Options& options, const QString& folder,
                 TCliCommand& command)
{
    // A bundle chooses its own sizes, file names and background, so options that set these are
    // refused.
    RejectWith(parser, {options.output, options.count, options.format, options.transparent, options.size},
               u"--bundle (each size is drawn; the background is transparent unless --opaque)"_qs);
    command.bundle = true;
    // Read before any RequireBundleFolder call, because those calls use it.
    command.force = parser.isSet(options.force);
    RefuseReservedFolder(folder);
    const QString absoluteFolder = AbsolutePath(folder);
    if (parser.isSet(options.set)) {
        // With --set, prompts and seeds come from the set file. "png" is passed only so that entry
        // names end in a known extension; ReadSetEntries then removes it.
        RejectWith(parser, {options.prompt, options.seed}, u"--set"_qs);
        command.outputFolder = absoluteFolder;
        if (QFileInfo::exists(command.outputFolder))
            RequireWritableFolder(folder);
        ReadSetEntries(parser, options, folder, u"png"_qs, true, command);
        return;
    }
    const QString defaultNegative = TrimControl(SingleValue(parser, options.negative));
    const QString prompt = TrimControl(SingleValue(parser, options.prompt));
    if (prompt.isEmpty())
        Fail(QStringLiteral("--prompt is empty"));
    std::optional<qint64> seed;
    if (parser.isSet(options.seed))
        seed = ParseSeed(SingleValue(parser, options.seed), u"--seed"_qs);
    // The single bundle's folder is checked for foreign files as a whole. iconAt then returns the
    // folder as both the shown name and, absolute, the path.
    RequireBundleFolder(absoluteFolder, folder, command.force);
    command.iconCount = 1;
    command.iconAt = [=](qsizetype) {
        return TIconOrder{prompt, defaultNegative, seed ? *seed : RandomSeed(), folder, absoluteFolder};
    };
}

} // namespace

// The argument list starts with the program name. When parse fails, the parser's own text is
// thrown, for example for an unknown option or a missing value.
TCliCommand ParseCliCommand(const QStringList& arguments)
{
    const Options options;
    QCommandLineParser parser;
    parser.addOptions(options.All());
    if (!parser.parse(arguments))
        Fail(parser.errorText());

    TCliCommand command;
    // --help is checked before --version, so when both are given, help wins. Neither checks any
    // other option.
    if (parser.isSet(options.help)) {
        command.help = true;
        return command;
    }
    if (parser.isSet(options.version)) {
        command.version = true;
        return command;
    }
    // Only the first extra argument is named.
    if (!parser.positionalArguments().isEmpty())
        Fail(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst()));
    // These flags are read before the mode is chosen, so they hold for --upscale too.
    command.transparent = parser.isSet(options.transparent);
    command.verbose = parser.isSet(options.verbose);
    command.quiet = parser.isSet(options.quiet);
    command.strict = parser.isSet(options.strict);
    if (parser.isSet(options.upscale)) {
        command.upscale = ReadUpscale(parser, options);
        return command;
    }
    // -i means nothing outside --upscale.
    RejectWith(parser, {options.input}, u"anything but --upscale"_qs);
    if (parser.isSet(options.size))
        command.size = ParsePictureSize(SingleValue(parser, options.size));

    const bool makesSet = parser.isSet(options.set);
    if (!makesSet && !parser.isSet(options.prompt))
        Fail(QStringLiteral("give --prompt TEXT, or --set FILE for a set of icons"));
    // Set before the bundle branch, which has its own --opaque rule. Outside a bundle, it is
    // checked against the output just below.
    command.opaque = parser.isSet(options.opaque);
    if (parser.isSet(options.bundle)) {
        ReadBundles(parser, options, SingleValue(parser, options.bundle), command);
        return command;
    }
    RejectWith(parser, {options.force}, u"anything but --bundle"_qs);
    const QString output = SingleValue(parser, options.output);
    // With -o icon.png, --opaque fails here, while -o icon.svg passes. With -o missing, this
    // message comes first, since an empty name is not an SVG name.
    if (command.opaque && (makesSet || !IsSvgFileName(output)))
        Fail(QStringLiteral("--opaque cannot be used with anything but --bundle or an .svg file"));
    if (output.isEmpty())
        Fail(QStringLiteral("-o is missing: name the file (or, with --set, the folder) to write"));

    if (makesSet) {
        // When both --set and --prompt are given, the set mode is taken and --prompt is refused
        // here.
        RejectWith(parser, {options.prompt, options.seed, options.count}, u"--set"_qs);
        ReadSet(parser, options, output, command);
    } else {
        RejectWith(parser, {options.format}, u"--prompt (the file's extension chooses the type)"_qs);
        ReadSingleIcon(parser, options, output, command);
    }
    return command;
}

// Wraps without overflow by comparing offset with the room left above first. For first = largest -
// 1 and offset 3, the room is 1; since 3 is more, the result is 3 - 1 - 1 = 1 (largest, then 0,
// then 1).
qint64 SeedAfter(qint64 first, qint64 offset)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    return offset <= largest - first ? first + offset : offset - (largest - first) - 1;
}

QString NumberedFileName(const QString& fileName, int index, int count)
{
    // A single picture keeps its name unchanged.
    if (count == 1)
        return fileName;
    // The number is padded to as many digits as count has: for count 12 and index 0, this gives
    // "-01".
    const QString number = QStringLiteral("-%1").arg(index + 1, int(QString::number(count).size()), 10, QChar(u'0'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // An extension counts only when its dot comes after the first character of the last path part,
    // split at '/'. "dir/.hidden" becomes "dir/.hidden-1", and "a.b/icon" becomes "a.b/icon-1".
    const bool hasExtension = dot > fileName.lastIndexOf(u'/') + 1;
    return hasExtension ? fileName.left(dot) + number + fileName.mid(dot) : fileName + number;
}

QString CliHelpText()
{
    // The limits here are written out, not read from the code: "1 to 1000" for --count is
    // MaxPictureCount, so changing the constant needs a change to this text as well.
    return QStringLiteral(R"(Usage: vantorel-cli --prompt TEXT [--negative TEXT] [--seed N] [--count N]
                   [--size N] [--transparent] [--opaque] [--quiet] [--strict] -o FILE
       vantorel-cli --set FILE.json [--negative TEXT] [--format EXT] [--size N]
                   [--transparent] [--quiet] [--strict] -o FOLDER
       vantorel-cli --bundle DIR (--prompt TEXT [--seed N] | --set FILE.json)
                   [--negative TEXT] [--opaque] [--force] [--quiet] [--strict]
       vantorel-cli --upscale FACTOR -i FILE -o FILE

Makes icons (128 x 128 unless --size says otherwise) from a text prompt with
the same engine, model and settings as the Vantorel window. It can be run from any folder: the engine
library and the model are found from the program's own folder (bin/ of the
install tree: ./ and ./cuda/ there, and ../Models/nano.ckpt), and the paths
given to -o and --set are taken from the folder it was started in.

Options:
  --prompt TEXT      what the icon shows
  --negative TEXT    what it should not show (default: nothing); with --set,
                     for the icons whose entry has no "negative"
  --seed N           seed of the picture, a whole number from 0 to
                     9223372036854775807; with --count, picture k gets
                     N + k - 1, going on from 0 after the largest (default: a
                     random seed for each picture)
  --count N          how many pictures to make, 1 to 1000 (default 1); the
                     files are numbered: -o icon.png writes icon-1.png,
                     icon-2.png, ...
  -o, --output PATH  the file to write; its extension chooses the type: .ico
                     (six sizes from 16 to 128), .png, .jpg, .bmp, .tif,
                     .gif, or .svg (the engine's own drawing at --size, where
                     the engine can make one; transparent unless --opaque).
                     With --set, the folder to write into (made when missing)
  --size N           width and height of the pictures, 16 to 1024 (default
                     128)
  --set FILE.json    make every icon listed in a set file (see below)
  --format EXT       file type of a set's icons: ico, png, jpg, bmp, tif or
                     gif, with or without a dot (default png)
  --transparent      make the picture's background transparent: exactly, from
                     the engine's own drawing where it offers one, else
                     guessed from the flat colour of the picture's border
                     (.jpg and .bmp, which hold no transparency, show white
                     there)
  --bundle DIR       write every platform's icon files into DIR (made when
                     missing), each size drawn by the engine at that size:
                     icon.ico (16 to 256), icon.icns (16 to 1024),
                     hicolor/NxN/apps/NAME.png, favicon.ico, web and Android
                     PNGs, store icons, icon.svg where the engine can draw SVG,
                     manifest.webmanifest, a README.txt saying what each
                     file is for, and bundle.sha256, the files' SHA-256 sums.
                     NAME is DIR's own name. With --set, one folder in DIR for
                     each icon, named after it. The bundle is made in a new
                     folder beside DIR and takes DIR's place whole, so a
                     failure or an interrupt leaves DIR as it was. Links in
                     DIR are never followed. DIR must not be the root folder
                     or the program's own folders
  --opaque           keep the engine's background in a bundle's files and in
                     an .svg file (they are transparent otherwise)
  --force            write a bundle into a folder that holds files the bundle
                     did not make (a file is the bundle's when bundle.sha256
                     lists it with its sum): those with the name of a bundle's
                     file or folder are replaced, never followed (a read-only
                     file never is), and the others kept
  --upscale FACTOR   enlarge the picture -i FILE FACTOR times (2 to 8) with
                     the upscaler file ../Models/lanczos3.upscaler, keeping
                     its transparency, and write it to -o FILE
  -i, --input FILE   the picture to enlarge
  --verbose          also write the engine's log lines to standard error
  -q, --quiet        show no progress
  --strict           end with exit status 1 when the engine did not understand
                     a prompt (the files are still written)
  --version          show the program's version and end
  -h, --help         show this help and end

Set file: a JSON list with one object per icon; "name" is the file name
(without folders; the set's extension is added unless the name ends in it),
"prompt" is required, "negative" and "seed" are optional (a random seed when
absent):
  [
    {"name": "calculator", "prompt": "calculator", "negative": "", "seed": 42},
    {"name": "mail", "prompt": "envelope, mail", "negative": "text"}
  ]

Progress goes to standard error: a bar when standard error is a terminal,
otherwise one line per picture. Words of a prompt that the engine did not
understand are named there too ("Not understood: ..."), also without
--verbose. Each written file is named on standard output with its seed, so
that a picture can be made again.

Exit status: 0 when every file was written; 1 for bad options or a bad set
file, a missing engine or model, an engine failure, a file that cannot be
written (files written before the failure stay; a bundle is written whole or
not at all), or, with --strict, a prompt that was not understood.
)");
}

QString CliVersionText()
{
    // Ends in a newline, so the caller can print it as it is.
    return QStringLiteral("vantorel-cli (Vantorel) %1\n").arg(ProgramVersion());
}
