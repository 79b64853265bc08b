#pragma once

#include "model/PartsModel.h"
#include "prompt/PromptReader.h"
#include "text/TypeFaces.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace nano {

// The subject that text names: the text set in every face that suits the
// traits (TypeFaces::facesFor), each a letters symbol added to the model,
// named equally well; the seed chooses among the faces. Its phrase is the
// text in quotes. Nothing when no face holds the text.
std::optional<Subject> textSubject(std::string_view text, std::uint16_t traits, const TypeFaces& faces,
                                   const PartsModel& model);

}  // namespace nano
