#include "text/TextSubject.h"

#include "text/TextSetter.h"

namespace nano {

std::optional<Subject> textSubject(std::string_view text, std::uint16_t traits, const TypeFaces& faces,
                                   const PartsModel& model) {
    Subject subject{"\"" + std::string(text) + "\"", {}};
    for (const TypeFace* face : faces.facesFor(codePoints(text), traits))
        if (auto symbol = setText(text, *face, model))
            subject.symbols.push_back({model.addSymbol(std::move(*symbol)), 1.0f});
    if (subject.symbols.empty()) return std::nullopt;
    return subject;
}

}  // namespace nano
