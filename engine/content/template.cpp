/*
 * Keeps the parsed description on the heap and frees it with the template.
 */
#include "engine/content/template.h"

#include <nlohmann/json.hpp>

namespace engine {

Template::Template(Json&& root) : root_(new Json(std::move(root))), serial_(NextSerial()) {}

Template::~Template() {
    delete root_;
}

}  // namespace engine
