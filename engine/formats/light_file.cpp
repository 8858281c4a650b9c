// The light file: reading from memory or a path.
#include "formats/light_file.h"

#include <vector>

#include <zelvans/light.h>
#include <zelvans/result.h>

#include "formats/file_bytes.h"
#include "formats/names.h"
#include "formats/text_scan.h"

unsigned long CZelvansLight::LoadFromFile(const char* fileName) {
    std::vector<std::uint8_t> text;
    if (zelvans::ReadWholeFile(fileName, zelvans::kMaxLightFileBytes, text) != zelvans::ReaderStatus::kOk)
        return ZELVANS_FAIL;
    zelvans::ReadLightText(*this, reinterpret_cast<const char*>(text.data()), text.size());
    return ZELVANS_OK;
}

namespace zelvans {

namespace {

// One item: a label word, then `count` numbers stored in order. Values
// converted before a failure are kept, as the C conversions keep them; the
// result says whether the whole item was read.
bool ReadFloats(TextScanner& in, float* const* fields, int count) {
    if (!in.SkipWord()) return false;
    for (int i = 0; i < count; ++i) {
        if (!in.Float(fields[i])) return false;
    }
    return true;
}

bool ReadVector(TextScanner& in, Vector& v, bool withW) {
    float* const fields[4] = {&v.x, &v.y, &v.z, &v.w};
    return ReadFloats(in, fields, withW ? 4 : 3);
}

bool ReadFloat(TextScanner& in, float& f) {
    float* const fields[1] = {&f};
    return ReadFloats(in, fields, 1);
}

bool ReadInt(TextScanner& in, std::uint32_t& value) {
    return in.SkipWord() && in.Int(&value);
}

// The items up to the point where the type says to stop; a malformed or
// missing item ends the reading and leaves the later fields as they were.
bool ReadItems(TextScanner& in, CZelvansLight& light, bool* typeRead) {
    if (!in.SkipWord()) return false;
    char name[sizeof light.name];
    if (!in.Word(name, sizeof name)) return false;
    CopyName(light.name, sizeof light.name, name);

    if (!ReadInt(in, light.type)) return false;
    *typeRead = true;
    std::uint32_t userValue = 0;
    if (!ReadInt(in, userValue)) return false;
    light.userValue = static_cast<std::int32_t>(userValue);
    if (!ReadVector(in, light.ambient, true)) return false;
    if (!ReadVector(in, light.diffuse, true)) return false;
    if (!ReadVector(in, light.specular, true)) return false;
    if (light.type == LIGHT_COLORS_ONLY) return true;

    if (!ReadVector(in, light.lightPosition, true)) return false;
    if (light.type == LIGHT_DIRECTIONAL) return true;

    if (!ReadFloat(in, light.constantAttenuation)) return false;
    if (!ReadFloat(in, light.linearAttenuation)) return false;
    if (!ReadFloat(in, light.quadraticAttenuation)) return false;
    if (light.type == LIGHT_POINT) return true;

    if (!ReadVector(in, light.spotDirection, false)) return false;
    if (!ReadFloat(in, light.spotCutoff)) return false;
    return ReadFloat(in, light.spotExponent);
}

}  // namespace

void ReadLightText(CZelvansLight& light, const char* data, std::size_t size) {
    TextScanner in(data, size);
    bool typeRead = false;
    ReadItems(in, light, &typeRead);
    // The type alone decides between a direction and a position, even when
    // the file ends before the position item.
    if (!typeRead) return;
    if (light.type == LIGHT_DIRECTIONAL) light.lightPosition.w = 0.0f;
    if (light.type == LIGHT_POINT) light.lightPosition.w = 1.0f;
}

}  // namespace zelvans
