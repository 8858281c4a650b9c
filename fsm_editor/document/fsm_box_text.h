// A list of joint boxes as one line of text, for the dialogs:
// "JOINT WIDTH HEIGHT DEPTH X Y Z" entries separated by ';'.
#pragma once

#include <string>

#include "formats/fsm/fsm_document.h"

namespace movegraph {

std::string BoxesText(const FsmDocument& doc, const FsmBox* boxes, int count);

// Reads the text into `boxes` under the rules the file reader applies (joints
// of the graph, each once; sizes more than 0; every value finite and at most
// 1000000 in size; at most `capacity` boxes). False, the boxes untouched and
// the entry at fault in `fault`, when it does not read.
bool ParseBoxes(const FsmDocument& doc, const std::string& text, FsmBox* boxes, std::uint8_t& count,
                int capacity, std::string& fault);

}  // namespace movegraph
