/*
 * Sizes a board point and lets its neighbours and lines be reached by direction number.
 * VertexField and EdgeField use the same order, so d = 2 gives r_Vertex and r_Edge.
 */
#include "board/vertex_script.h"

#include "board/directions.h"
#include "profile/util.h"

namespace tarn {

void VertexScript::Awake() {
  boxCollider = GetComponent<BoxCollider>();
}

void VertexScript::Start() {
  if (auto* sprite = GetComponent<UISprite>()) sprite->SetSize(30, 30);
}

// Run this after the fields are wired: the maps copy each Ref, so later field changes do not reach
// them.
void VertexScript::SetDicValues() {
  Util::Log("SetDicValues");
  for (int d = 0; d < kDirectionCount; ++d) {
    // A key added twice keeps its first value.
    dicVertexs.emplace(d, VertexField(d));
    dicEdges.emplace(d, EdgeField(d));
  }
}

Ref<GameObject>& VertexScript::VertexField(int d) {
  Ref<GameObject>* fields[] = {&t_Vertex, &tr_Vertex, &r_Vertex, &rb_Vertex,
                               &b_Vertex, &bl_Vertex, &l_Vertex, &lt_Vertex};
  return *fields[d];
}

Ref<GameObject>& VertexScript::EdgeField(int d) {
  Ref<GameObject>* fields[] = {&t_Edge, &tr_Edge, &r_Edge, &rb_Edge,
                               &b_Edge, &bl_Edge, &l_Edge, &lt_Edge};
  return *fields[d];
}

}  // namespace tarn
