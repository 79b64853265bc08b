// The model builder on small sources made here: the same sources give the
// same bytes whatever the machine's locale, font set-up and thread count.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Parent folders are created first. A failed open returns from this function early through
// ASSERT_TRUE and marks the test failed.
void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// One emoji (with a clipped stroke), one glyph of each set and the typeface
// packages, as the packages lay them out.
void writeSources(const QString& root) {
    // The sources below follow the package layouts the builder reads: package.json, icon metadata,
    // and SVG or font files.
    write(root + "/noto-emoji/package/package.json", R"({"name": "emoji", "version": "1.0.0", "license": "Apache-2.0"})");
    write(root + "/noto-emoji/package/icons.json",
          R"({"prefix": "noto", "width": 128, "height": 128, "icons": {"red-circle": {"body":
          "<defs><radialGradient id=\"a\"><stop offset=\"0\" stop-color=\"#f44\"/><stop offset=\"1\" stop-color=\"#a00\"/></radialGradient></defs><circle cx=\"64\" cy=\"64\" r=\"56\" fill=\"url(#a)\"/><clipPath id=\"c\"><circle cx=\"64\" cy=\"64\" r=\"56\"/></clipPath><path clip-path=\"url(#c)\" fill=\"none\" stroke=\"#600\" stroke-width=\"6\" d=\"M0 90q64-30 128 0\"/>"}}})");
    write(root + "/noto-emoji/package/chars.json", R"({"1f534": "red-circle"})");
    write(root + "/cldr/common/annotations/en.xml",
          "<ldml><annotations><annotation cp=\"\xF0\x9F\x94\xB4\">red | circle</annotation>"
          "<annotation cp=\"\xF0\x9F\x94\xB4\" type=\"tts\">red circle</annotation></annotations></ldml>");
    write(root + "/tabler-icons/package/package.json", R"({"name": "tabler", "version": "1.0.0", "license": "MIT"})");
    write(root + "/tabler-icons/package/icons.json",
          R"({"square": {"name": "square", "category": "Shapes", "tags": ["box"], "styles": {"outline": {}}}})");
    write(root + "/tabler-icons/package/icons/outline/square.svg",
          R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2"><path d="M4 4h16v16H4z"/></svg>)");
    write(root + "/mdi-svg/package/package.json", R"({"name": "mdi", "version": "1.0.0", "license": "Apache-2.0"})");
    write(root + "/mdi-svg/package/meta.json", R"([{"name": "circle", "aliases": ["dot"], "tags": [], "deprecated": false}])");
    // The typeface packages: any font file serves.
    for (const QString folder : {"chewy", "luckiest-guy"}) {
        write(root + "/" + folder + "/package/package.json", R"({"name": "face", "version": "1.0.0", "license": "Apache-2.0"})");
        // The same Roboto file is copied into each typeface package under its expected woff2 name.
        QFile font("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf");
        ASSERT_TRUE(font.open(QIODevice::ReadOnly));
        write(root + "/" + folder + "/package/files/" + folder + "-latin-400-normal.woff2", font.readAll());
    }
    write(root + "/mdi-svg/package/svg/circle.svg",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20z"/></svg>)");
}

struct Environment {
    // Each entry is NAME=value and is added over the system environment.
    QStringList variables;  // NAME=value, on top of the test's own
    QString threads;
};

QByteArray buildModel(const QString& sources, const QString& output, const Environment& environment) {
    QProcess builder;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : environment.variables)
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    builder.setProcessEnvironment(variables);
    builder.start(QStringLiteral(NANO_MODEL_BUILDER),
                  {output, sources, "--cldr", sources + "/cldr", "--threads", environment.threads});
    // A build that times out after 120 seconds or exits non-zero adds a non-fatal failure carrying
    // its stderr and returns empty. The isEmpty assertion below catches a failed first build, and
    // a failed second build fails the size and byte comparisons.
    if (!builder.waitForFinished(120000) || builder.exitCode() != 0) {
        ADD_FAILURE() << builder.readAllStandardError().toStdString();
        return {};
    }
    QFile file(output);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ModelBuild, SameSourcesGiveTheSameBytesInAnyEnvironment) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeSources(dir.path());
    // An empty fontconfig file gives the second build no system fonts to find through fontconfig.
    write(dir.filePath("empty-fonts.conf"), "<?xml version=\"1.0\"?><fontconfig></fontconfig>");
    // The first build runs in the C locale with one thread. The second uses UTF-8 locales, the
    // empty fontconfig file, a separate XDG data folder and two threads.
    const QByteArray plain = buildModel(dir.path(), dir.filePath("a.ckpt"), {{"LANG=C", "LC_ALL=C"}, "1"});
    const QByteArray other = buildModel(
        dir.path(), dir.filePath("b.ckpt"),
        {{"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "LC_NUMERIC=C.UTF-8", "FONTCONFIG_FILE=" + dir.filePath("empty-fonts.conf"),
          "XDG_DATA_HOME=" + dir.filePath("data")},
         "2"});
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(plain.size(), other.size());
    // The two outputs must be identical byte for byte, not just equal in size.
    EXPECT_TRUE(plain == other);
}

}  // namespace
