/*
 * Builds a light by clearing its name, resetting every setting through Init, then applying the
 * given type and name.
 */
#include <zelvans/light.h>

#include <zelvans/result.h>

#include "formats/names.h"

CZelvansLight::CZelvansLight(unsigned lightType, const char* lightName) {
    zelvans::CopyName(name, sizeof name, nullptr);
    // Init overwrites type, so the caller's type has to be stored after it.
    Init();
    type = lightType;
    zelvans::CopyName(name, sizeof name, lightName);
}

void CZelvansLight::Init() {
    type = LIGHT_COLORS_ONLY;
    userValue = 0;
    enabled = 0;
    ambient.SetValue(0.0f, 0.0f, 0.0f, 1.0f);
    diffuse.SetValue(1.0f, 1.0f, 1.0f, 1.0f);
    specular.SetValue(1.0f, 1.0f, 1.0f, 1.0f);
    lightPosition.SetValue(0.0f, 0.0f, 1.0f, 0.0f);
    spotDirection.SetValue(0.0f, 0.0f, -1.0f, 0.0f);
    spotCutoff = 180.0f;
    spotExponent = 0.0f;
    constantAttenuation = 1.0f;
    linearAttenuation = 0.0f;
    quadraticAttenuation = 0.0f;
}
