// A state's cancels and the character's cancel routes as one line of text,
// for the dialogs: entries separated by ';', in the words the file uses.
#pragma once

#include <string>

#include "document/fsm_document.h"

namespace movegraph {

// "RushPunch Hit+Block 5 11; ...": TARGET WHEN FIRST LAST per entry.
std::string CancelsText(const FsmDocument& doc, const FsmCancel* cancels, int count);
// Reads the text into `cancels`: each entry names a state of the graph and
// fits the list as CancelFits says, the rule the file reader applies. False,
// the cancels untouched and the entry at fault in `fault`, when it does not read.
bool ParseCancels(const FsmDocument& doc, const std::string& text, FsmCancel* cancels, std::uint8_t& count,
                  std::string& fault);

// "Normal Special Hit+Block; ...": FROM TO WHEN per entry.
std::string RoutesText(const FsmCancelRoute* routes, int count);
// The same for routes, by RouteFits.
bool ParseRoutes(const std::string& text, FsmCancelRoute* routes, std::uint8_t& count, std::string& fault);

}  // namespace movegraph
