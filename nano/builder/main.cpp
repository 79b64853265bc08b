// nano_model_builder OUTPUT [ICONS_ROOT]: renders the icon themes installed
// under ICONS_ROOT (default /usr/share/icons) into a nano model file.

#include "CorpusBuilder.h"
#include "IconThemeScanner.h"
#include "ModelWriter.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

const std::vector<nano::builder::ThemeSpec>& themes() {
    static const std::vector<nano::builder::ThemeSpec> list = {
        {"Papirus", "papirus"}, {"oxygen", "oxygen"},     {"Tango", "tango"},
        {"mate", "mate"},       {"elementary-xfce", "elementary"}, {"gnome", "gnome"},
        {"Faenza", "faenza"},   {"breeze", "breeze"},
    };
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT [ICONS_ROOT]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Several themes ship SVGs with dangling references; they still render usefully.
    QLoggingCategory::setFilterRules("qt.svg=false");
    const std::string output = argv[1];
    const std::string iconsRoot = argc == 3 ? argv[2] : "/usr/share/icons";
    const auto start = std::chrono::steady_clock::now();

    std::vector<nano::builder::IconSource> sources;
    for (const auto& theme : themes()) {
        auto found = nano::builder::scanTheme(iconsRoot, theme);
        std::printf("%-16s %5zu icons\n", theme.directory.c_str(), found.size());
        sources.insert(sources.end(), found.begin(), found.end());
    }
    nano::builder::CorpusOptions options;
    options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const nano::IconModel model = nano::builder::buildCorpus(sources, options);
    if (model.count() == 0) {
        std::fprintf(stderr, "no icons found under %s: install the icon theme packages\n",
                     iconsRoot.c_str());
        return 1;
    }
    if (!nano::writeModel(model, output)) {
        std::fprintf(stderr, "cannot write %s\n", output.c_str());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu distinct icons, %zu words written to %s in %.1f s\n", model.count(),
                model.vocabulary.size(), output.c_str(), seconds);
    return 0;
}
