#pragma once

#include "model/PartsModel.h"
#include "prompt/PromptReader.h"
#include "text/TypeFaces.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace nano {

// The subject that text names: the text set in every face that suits the
// traits (TypeFaces::facesFor), slanted where italic is asked of upright
// faces and outlined when asked, each a letters symbol added to the model,
// named equally well; the seed chooses among the faces. Its phrase is the
// text in quotes. Traits no face has are named on the log. Nothing when no
// face holds the text.
std::optional<Subject> textSubject(std::string_view text, std::uint16_t traits, bool outlined,
                                   const TypeFaces& faces, const PartsModel& model);

// The characters of text that no face holds, each once.
std::vector<std::string> charactersNoFaceHolds(std::string_view text, const TypeFaces& faces);

}  // namespace nano
