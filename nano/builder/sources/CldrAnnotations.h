#pragma once

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace nano::builder {

// An emoji's name ("tts") and keywords in one language.
struct CldrAnnotation {
    std::string name;
    std::vector<std::string> keywords;
};

// The annotations of one language (common/annotations/LANGUAGE.xml and
// common/annotationsDerived/LANGUAGE.xml under cldrRoot), by emoji sequence;
// empty when the files cannot be read.
std::map<QString, CldrAnnotation> readCldrAnnotations(const std::string& cldrRoot, const std::string& language);

}  // namespace nano::builder
