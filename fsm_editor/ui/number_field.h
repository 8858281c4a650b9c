// The check of a number typed into a property field, shared by the dialogs
// so that each field refuses the same texts with the same words.
#pragma once

#include <QString>

namespace movegraph {

// Reads `text` into `value`. Returns "" when accepted, else the sentence to
// show (naming the field by `label`), with `value` untouched: not a number,
// too large for a float, or negative where `nonNegative` asks for 0 or more.
QString ReadNumberField(const QString& label, const QString& text, bool nonNegative, float& value);

}  // namespace movegraph
