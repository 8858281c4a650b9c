/*
 * Converts a list of joint boxes to one line of text and back. BoxesText writes each box as a
 * joint name and six numbers from FormatFixed4, joined by "; ". ParseBoxes splits the text with
 * Entries and Words, turns each entry into a box with ParseBox, and checks it against the boxes
 * already read with BoxFits. The caller's array is written only after every entry has passed.
 */
#include "document/fsm_box_text.h"

#include <vector>

#include "document/fsm_document.h"
#include "document/fsm_words.h"

namespace movegraph {

namespace {

// An entry must be exactly seven words, for example "head 2 2 2 0 1 0": a joint name that doc
// knows, then width, height, depth and the x, y, z offset. A wrong word count, an unknown name or
// a non-finite number fails the entry.
bool ParseBox(const FsmDocument& doc, const std::vector<std::string>& words, FsmBox& box) {
    if (words.size() != 7) return false;
    const std::int32_t joint = doc.findJointByName(words[0].c_str());
    if (joint == kNone) return false;
    box.joint = static_cast<std::uint8_t>(joint);
    float* const values[] = {&box.width,     &box.height,    &box.depth,
                             &box.offset[0], &box.offset[1], &box.offset[2]};
    for (int i = 0; i < 6; ++i)
        if (!ParseFiniteNumber(words[i + 1], *values[i])) return false;
    return true;
}

}  // namespace

std::string BoxesText(const FsmDocument& doc, const FsmBox* boxes, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const FsmBox& b = boxes[i];
        if (!text.empty()) text += "; ";
        // A joint index past numJoints is written as "?" so the entry still has its seven words.
        text += b.joint < doc.numJoints ? doc.jointNames[b.joint] : "?";
        for (float v : {b.width, b.height, b.depth, b.offset[0], b.offset[1], b.offset[2]})
            text += " " + FormatFixed4(v);
    }
    return text;
}

bool ParseBoxes(const FsmDocument& doc, const std::string& text, FsmBox* boxes, std::uint8_t& count,
                int capacity, std::string& fault) {
    std::vector<FsmBox> read;
    for (const std::string& entry : Entries(text)) {
        const std::vector<std::string> words = Words(entry);
        // Entries with no words are skipped, so a text with nothing in it reads as zero boxes.
        if (words.empty()) continue;
        FsmBox box;
        if (!ParseBox(doc, words, box) ||
            !BoxFits(box, read.data(), static_cast<int>(read.size()), capacity)) {
            fault = entry;
            return false;
        }
        read.push_back(box);
    }
    // This point is reached only when no entry failed.
    for (std::size_t i = 0; i < read.size(); ++i) boxes[i] = read[i];
    count = static_cast<std::uint8_t>(read.size());
    return true;
}

}  // namespace movegraph
