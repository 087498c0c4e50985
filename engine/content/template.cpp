#include "engine/content/template.h"

#include <nlohmann/json.hpp>

namespace engine {

Template::Template(const Json& root) : root_(new Json(root)), serial_(NextSerial()) {}

Template::~Template() {
    delete root_;
}

}  // namespace engine
