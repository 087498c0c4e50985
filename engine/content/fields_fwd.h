#pragma once
// The field list's name alone, for headers that declare a type's `Fields` and define it in their
// .cpp file: including engine/content/fields.h (and with it the JSON declarations) is then left
// to the files that build or read the lists.
namespace engine {

template <class R>
class FieldList;

}  // namespace engine
