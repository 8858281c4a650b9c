// Sky dome and ground (static models, through their display lists), water and
// particle systems (dynamic models, from their data).
#pragma once

class CZelvansModelStatic;
class CZelvansModelDynamic;

namespace zelvaner {

void DrawStatic(const CZelvansModelStatic& model, unsigned flags);
void DrawDynamic(const CZelvansModelDynamic& model, unsigned flags);

}  // namespace zelvaner
