#include "CliCommand.h"

#include "BitmapWriter.h"
#include "IconSetFile.h"
#include "RandomSeed.h"
#include "SDError.h"
#include "TextTrim.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <limits>

namespace {

const QString DefaultSetFormat = QStringLiteral("png");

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
    QCommandLineOption help{QStringList{u"h"_qs, u"help"_qs}};
    QCommandLineOption size{u"size"_qs, QString(), u"N"_qs};
    QCommandLineOption bundle{u"bundle"_qs, QString(), u"DIR"_qs};
    QCommandLineOption opaque{u"opaque"_qs};
    QCommandLineOption upscale{u"upscale"_qs, QString(), u"FACTOR"_qs};
    QCommandLineOption input{QStringList{u"i"_qs, u"input"_qs}, QString(), u"FILE"_qs};

    QList<QCommandLineOption> All() const
    {
        return {prompt,  negative, seed, count,  set,    format,  output, transparent,
                verbose, help,     size, bundle, opaque, upscale, input};
    }
};

[[noreturn]] void Fail(const QString& message) { throw SDError(message); }

QString OptionName(const QCommandLineOption& option) { return u"--"_qs + option.names().constLast(); }

// The option's value; an option given twice is a mistake, not an override.
QString SingleValue(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    const QStringList values = parser.values(option);
    if (values.size() > 1)
        Fail(QStringLiteral("%1 given more than once").arg(OptionName(option)));
    return values.value(0);
}

void RejectWith(const QCommandLineParser& parser, const QList<QCommandLineOption>& options, const QString& mode)
{
    for (const QCommandLineOption& option : options)
        if (parser.isSet(option))
            Fail(QStringLiteral("%1 cannot be used with %2").arg(OptionName(option), mode));
}

// SVG is the engine's own document, which only a drawing job gives.
void RequireWritableExtension(const QString& fileName, bool svgAllowed = true)
{
    if (HasBitmapEncoder(fileName) || (svgAllowed && IsSvgFileName(fileName)))
        return;
    const QString types = svgAllowed ? u".ico, .png, .jpg, .bmp, .tif, .gif or .svg"_qs : u".ico, .png, .jpg, .bmp, .tif or .gif"_qs;
    Fail(QStringLiteral("cannot tell the file type of \"%1\": end it in %2").arg(fileName, types));
}

QList<TIconOrder> SingleIconOrders(const QCommandLineParser& parser, const Options& options, const QString& output)
{
    const QString prompt = TrimControl(SingleValue(parser, options.prompt));
    if (prompt.isEmpty())
        Fail(QStringLiteral("--prompt is empty"));
    RequireWritableExtension(output);
    const QFileInfo outputInfo(output);
    if (outputInfo.isDir())
        Fail(QStringLiteral("\"%1\" is a folder; -o names the file to write").arg(output));
    if (!outputInfo.absoluteDir().exists())
        Fail(QStringLiteral("the folder of \"%1\" does not exist").arg(output));

    int count = 1;
    if (parser.isSet(options.count)) {
        bool ok = false;
        count = SingleValue(parser, options.count).toInt(&ok);
        if (!ok || count < 1)
            Fail(QStringLiteral("--count must be a whole number from 1 up"));
    }
    std::optional<qint64> firstSeed;
    if (parser.isSet(options.seed)) {
        firstSeed = ParseSeed(SingleValue(parser, options.seed), u"--seed"_qs);
        if (*firstSeed > std::numeric_limits<qint64>::max() - (count - 1))
            Fail(QStringLiteral("--seed is too large for %1 pictures").arg(count));
    }

    const QString negative = TrimControl(SingleValue(parser, options.negative));
    QList<TIconOrder> orders;
    for (int i = 0; i < count; ++i)
        orders.append(
            {prompt, negative, firstSeed ? *firstSeed + i : RandomSeed(), NumberedFileName(output, i, count)});
    return orders;
}

// The set's icons, each written to the folder under its name followed by `suffix`.
QList<TIconOrder> SetOrders(const QCommandLineParser& parser, const Options& options, const QString& folder,
                            const QString& suffix)
{
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir())
        Fail(QStringLiteral("\"%1\" is not a folder").arg(folder));

    QList<TIconOrder> orders;
    for (const TIconSetEntry& entry : ReadIconSetFile(SingleValue(parser, options.set)))
        orders.append({entry.prompt, entry.negative, entry.seed ? *entry.seed : RandomSeed(),
                       QDir(folder).filePath(entry.name + suffix)});
    return orders;
}

QString SetSuffix(const QCommandLineParser& parser, const Options& options)
{
    const QString format = parser.isSet(options.format) ? SingleValue(parser, options.format) : DefaultSetFormat;
    RequireWritableExtension(u"icon."_qs + format);
    return u'.' + format;
}

TUpscaleOrder UpscaleOrder(const QCommandLineParser& parser, const Options& options)
{
    RejectWith(parser,
               {options.prompt, options.negative, options.seed, options.count, options.set, options.format,
                options.transparent, options.size, options.bundle, options.opaque},
               u"--upscale"_qs);
    TUpscaleOrder order;
    order.factor = ParseUpscaleFactor(SingleValue(parser, options.upscale));
    order.input = SingleValue(parser, options.input);
    order.output = SingleValue(parser, options.output);
    if (order.input.isEmpty() || order.output.isEmpty())
        Fail(QStringLiteral("--upscale needs -i FILE (the picture) and -o FILE (where to write it)"));
    RequireReadablePicture(order.input);
    RequireWritableExtension(order.output, false);
    return order;
}

// One bundle for --prompt into the folder, or one for each entry of --set into its own folder within it.
QList<TIconOrder> BundleOrders(const QCommandLineParser& parser, const Options& options, const QString& folder)
{
    RejectWith(parser, {options.output, options.count, options.format, options.transparent, options.size},
               u"--bundle (each size is drawn; the background is transparent unless --opaque)"_qs);
    if (parser.isSet(options.set)) {
        RejectWith(parser, {options.prompt, options.negative, options.seed}, u"--set"_qs);
        return SetOrders(parser, options, folder, QString());
    }
    const QString prompt = TrimControl(SingleValue(parser, options.prompt));
    if (prompt.isEmpty())
        Fail(QStringLiteral("--prompt is empty"));
    const qint64 seed = parser.isSet(options.seed) ? ParseSeed(SingleValue(parser, options.seed), u"--seed"_qs)
                                                   : RandomSeed();
    return {{prompt, TrimControl(SingleValue(parser, options.negative)), seed, folder}};
}

} // namespace

TCliCommand ParseCliCommand(const QStringList& arguments)
{
    const Options options;
    QCommandLineParser parser;
    parser.addOptions(options.All());
    if (!parser.parse(arguments))
        Fail(parser.errorText());

    TCliCommand command;
    if (parser.isSet(options.help)) {
        command.help = true;
        return command;
    }
    if (!parser.positionalArguments().isEmpty())
        Fail(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst()));
    command.transparent = parser.isSet(options.transparent);
    command.verbose = parser.isSet(options.verbose);
    if (parser.isSet(options.upscale)) {
        command.upscale = UpscaleOrder(parser, options);
        return command;
    }
    RejectWith(parser, {options.input}, u"anything but --upscale"_qs);
    if (parser.isSet(options.size))
        command.size = ParsePictureSize(SingleValue(parser, options.size));

    const bool makesSet = parser.isSet(options.set);
    if (!makesSet && !parser.isSet(options.prompt))
        Fail(QStringLiteral("give --prompt TEXT, or --set FILE for a set of icons"));
    command.bundle = parser.isSet(options.bundle);
    command.opaque = parser.isSet(options.opaque);
    if (command.bundle) {
        command.outputFolder = SingleValue(parser, options.bundle);
        command.icons = BundleOrders(parser, options, command.outputFolder);
        return command;
    }
    RejectWith(parser, {options.opaque}, u"anything but --bundle"_qs);
    const QString output = SingleValue(parser, options.output);
    if (output.isEmpty())
        Fail(QStringLiteral("-o is missing: name the file (or, with --set, the folder) to write"));

    if (makesSet) {
        RejectWith(parser, {options.prompt, options.negative, options.seed, options.count}, u"--set"_qs);
        command.outputFolder = output;
        command.icons = SetOrders(parser, options, output, SetSuffix(parser, options));
    } else {
        RejectWith(parser, {options.format}, u"--prompt (the file's extension chooses the type)"_qs);
        command.icons = SingleIconOrders(parser, options, output);
    }
    return command;
}

QString NumberedFileName(const QString& fileName, int index, int count)
{
    if (count == 1)
        return fileName;
    const QString number = QStringLiteral("-%1").arg(index + 1, int(QString::number(count).size()), 10, QChar(u'0'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const bool hasExtension = dot > fileName.lastIndexOf(u'/') + 1;
    return hasExtension ? fileName.left(dot) + number + fileName.mid(dot) : fileName + number;
}

QString CliHelpText()
{
    return QStringLiteral(R"(Usage: vantorel-cli --prompt TEXT [--negative TEXT] [--seed N] [--count N]
                   [--size N] [--transparent] -o FILE
       vantorel-cli --set FILE.json [--format EXT] [--size N] [--transparent] -o FOLDER
       vantorel-cli --bundle DIR (--prompt TEXT [--negative TEXT] [--seed N] | --set FILE.json)
                   [--opaque]
       vantorel-cli --upscale FACTOR -i FILE -o FILE

Makes icons (128 x 128 unless --size says otherwise) from a text prompt with
the same engine, model and settings as the Vantorel window. Run it from its own folder (bin/ of the
install tree), as the window program is run: the engine library is looked for
there and in ./cuda/, the model at ../Models/nano.ckpt.

Options:
  --prompt TEXT      what the icon shows
  --negative TEXT    what it should not show (default: nothing)
  --seed N           seed of the picture, a whole number from 0 up; with
                     --count, picture k gets N + k - 1 (default: a random seed
                     for each picture)
  --count N          how many pictures to make (default 1); the files are
                     numbered: -o icon.png writes icon-1.png, icon-2.png, ...
  -o, --output PATH  the file to write; its extension chooses the type: .ico
                     (six sizes from 16 to 128), .png, .jpg, .bmp, .tif,
                     .gif, or .svg (the engine's own drawing, where the
                     engine can make one). With --set, the folder to write
                     into (made when missing)
  --size N           width and height of the pictures, 16 to 1024 (default
                     128)
  --set FILE.json    make every icon listed in a set file (see below)
  --format EXT       file type of a set's icons: ico, png, jpg, bmp, tif or
                     gif (default png)
  --transparent      make the picture's flat background transparent (.jpg and
                     .bmp, which hold no transparency, show white there)
  --bundle DIR       write every platform's icon files into DIR, each size
                     drawn by the engine at that size: icon.ico (16 to 256),
                     icon.icns (16 to 1024), hicolor/NxN/apps/NAME.png,
                     favicon.ico, web and Android PNGs, store icons, icon.svg
                     where the engine can draw SVG, manifest.webmanifest and a
                     README.txt saying what each file is for. NAME is DIR's
                     own name. With --set, one folder in DIR for each icon
  --opaque           keep the engine's background in a bundle's files (they
                     are transparent otherwise)
  --upscale FACTOR   enlarge the picture -i FILE FACTOR times (2 to 8) with
                     the upscaler file ../Models/lanczos3.upscaler and write it
                     to -o FILE
  -i, --input FILE   the picture to enlarge
  --verbose          also write the engine's log lines to standard error
  -h, --help         show this help and end

Set file: a JSON list with one object per icon; "name" is the file name
without extension, "prompt" is required, "negative" and "seed" are optional
(a random seed when absent):
  [
    {"name": "calculator", "prompt": "calculator", "negative": "", "seed": 42},
    {"name": "mail", "prompt": "envelope, mail", "negative": "text"}
  ]

Progress goes to standard error: one line per step, or a bar when standard
error is a terminal. Each written file is named on standard output with its
seed, so that a picture can be made again.

Exit status: 0 when every file was written; 1 for bad options or a bad set
file, a missing engine or model, an engine failure, or a file that cannot be
written (files written before the failure stay).
)");
}
