/*
 * Converts a state's cancels, and the character's cancel routes, to one line of text and back. The
 * writers join entries with "; ", using doc.stateName, CancelWhenText and MoveClassName for the
 * words. The readers split the text with Entries and Words, build each entry, and check it against
 * the entries already read with CancelFits or RouteFits. The caller's array is written only after
 * the whole text reads; otherwise it and count are left alone and the failing entry goes into
 * fault.
 */
#include "document/fsm_cancel_text.h"

#include <cstdlib>
#include <vector>

#include "document/fsm_words.h"
#include "formats/fsm/fsm_cancel.h"

namespace movegraph {

namespace {

// A whole number of at most six digits, else -1 (which no window accepts).
std::int32_t FrameOf(const std::string& word) {
    // Six digits at most keeps the value under 1,000,000, so strtol cannot overflow. For example,
    // "12" gives 12, while "-3", "+3" and "1234567" each give -1.
    if (word.empty() || word.size() > 6) return -1;
    for (char c : word)
        if (c < '0' || c > '9') return -1;
    // The word holds only digits by this point, so the end pointer is not needed.
    return static_cast<std::int32_t>(std::strtol(word.c_str(), nullptr, 10));
}

}  // namespace

std::string CancelsText(const FsmDocument& doc, const FsmCancel* cancels, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const FsmCancel& c = cancels[i];
        if (!text.empty()) text += "; ";
        // The two frame numbers are written in decimal, which is the form FrameOf reads back.
        text += std::string(doc.stateName(c.target)) + " " + CancelWhenText(c.when) + " " +
                std::to_string(c.first) + " " + std::to_string(c.last);
    }
    return text;
}

bool ParseCancels(const FsmDocument& doc, const std::string& text, FsmCancel* cancels, std::uint8_t& count,
                  std::string& fault) {
    std::vector<FsmCancel> read;
    for (const std::string& entry : Entries(text)) {
        const std::vector<std::string> words = Words(entry);
        if (words.empty()) continue;
        FsmCancel c;
        // The fields are filled only for four words. With any other count, the || below rejects
        // the entry before CancelFits sees the unfilled c.
        if (words.size() == 4) {
            // An unknown state name or window word is not rejected here. Whatever findStateByName
            // and CancelWhenOf return is left for CancelFits to judge.
            c.target = doc.findStateByName(words[0].c_str());
            c.when = CancelWhenOf(words[1]);
            c.first = FrameOf(words[2]);
            c.last = FrameOf(words[3]);
        }
        if (words.size() != 4 || !CancelFits(doc, c, read.data(), static_cast<int>(read.size()))) {
            fault = entry;
            return false;
        }
        read.push_back(c);
    }
    // This is reached only when every entry passed, so a fault never leaves a half-written list.
    for (std::size_t i = 0; i < read.size(); ++i) cancels[i] = read[i];
    count = static_cast<std::uint8_t>(read.size());
    return true;
}

std::string RoutesText(const FsmCancelRoute* routes, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const FsmCancelRoute& r = routes[i];
        if (!text.empty()) text += "; ";
        text += std::string(MoveClassName(r.from)) + " " + MoveClassName(r.to) + " " + CancelWhenText(r.when);
    }
    return text;
}

bool ParseRoutes(const std::string& text, FsmCancelRoute* routes, std::uint8_t& count, std::string& fault) {
    std::vector<FsmCancelRoute> read;
    for (const std::string& entry : Entries(text)) {
        const std::vector<std::string> words = Words(entry);
        if (words.empty()) continue;
        FsmCancelRoute r;
        // The fields are filled only for three words. With any other count, the || below rejects
        // the entry before RouteFits sees it.
        if (words.size() == 3) {
            const int from = MoveClassOf(words[0]), to = MoveClassOf(words[1]);
            // A class name that MoveClassOf does not know (a negative result) is stored as 0, not
            // rejected here. Only RouteFits can refuse the entry.
            r.from = static_cast<std::uint8_t>(from < 0 ? 0 : from);
            r.to = static_cast<std::uint8_t>(to < 0 ? 0 : to);
            r.when = CancelWhenOf(words[2]);
        }
        if (words.size() != 3 || !RouteFits(r, read.data(), static_cast<int>(read.size()))) {
            fault = entry;
            return false;
        }
        read.push_back(r);
    }
    // Routes are copied out only after every entry passed.
    for (std::size_t i = 0; i < read.size(); ++i) routes[i] = read[i];
    count = static_cast<std::uint8_t>(read.size());
    return true;
}

}  // namespace movegraph
