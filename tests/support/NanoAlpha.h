#ifndef VANTOREL_NANO_ALPHA_H
#define VANTOREL_NANO_ALPHA_H

// nano's pictures with their exact alpha. The model's header holds the colour
// drawn outside the tile (outside the index checksum), so the same model read
// with that colour set to another gives each composition over both, and the
// difference of the two is every pixel's alpha.

#include "draw/Composer.h"
#include "compose/Composition.h"
#include "model/PartsModel.h"

#include <QImage>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NanoAlpha {
public:
    // Throws std::runtime_error when the model cannot be read.
    explicit NanoAlpha(const std::string& modelFile);
    ~NanoAlpha();
    NanoAlpha(const NanoAlpha&) = delete;
    NanoAlpha& operator=(const NanoAlpha&) = delete;

    struct Icon {
        QImage picture;  // Format_RGB32, as nano outputs it: over the model's background
        QImage truth;    // Format_ARGB32: the picture's foreground with its exact alpha
    };
    // The composition drawn side pixels square.
    Icon compose(const nano::Composition& composition, int side);
    // The composition's icon layer as nano hands it over (Format_ARGB32).
    QImage iconLayer(const nano::Composition& composition, int side);

    // `count` compositions that go through every tile shape, fill, tone,
    // treatment and palette, with emoji, filled and outline glyphs, letters
    // and badges among their symbols; without a tile only as nano draws one.
    std::vector<nano::Composition> spread(int count) const;

    // Per pixel of a picture's true alpha: joined to the border through
    // pixels not wholly covered. Partly covered pixels elsewhere lie in the
    // picture's holes, which the transparency clears only in a one-colour mark.
    static std::vector<bool> outsideHoles(const QImage& truth);

    // The model's first symbol of a kind (throws std::runtime_error when it has none).
    std::uint32_t firstSymbol(nano::SymbolKind kind) const;
    // The model's first symbol of a kind with that name, drawn as strokes or
    // not (throws std::runtime_error when it has none).
    std::uint32_t symbolNamed(nano::SymbolKind kind, std::string_view name, bool outline) const;

private:
    struct ModelFile;
    std::unique_ptr<ModelFile> modelFile_;
    nano::PartsModel own_;
    nano::PartsModel twin_;
    nano::Composer ownComposer_;
    nano::Composer twinComposer_;
};

#endif
