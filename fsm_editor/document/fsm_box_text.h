// A list of joint boxes as one line of text, for the dialogs:
// "JOINT WIDTH HEIGHT DEPTH X Y Z" entries separated by ';'.
#pragma once

#include <string>

#include "document/fsm_document.h"

namespace movegraph {

std::string BoxesText(const FsmDocument& doc, const FsmBox* boxes, int count);

// Reads the text into `boxes`: each entry names a joint of the graph and
// fits the list as BoxFits says, the rule the file reader applies. False,
// the boxes untouched and the entry at fault in `fault`, when it does not read.
bool ParseBoxes(const FsmDocument& doc, const std::string& text, FsmBox* boxes, std::uint8_t& count,
                int capacity, std::string& fault);

}  // namespace movegraph
