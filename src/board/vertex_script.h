// One point of the board: its tap area and, per direction, the neighbouring point and the line
// that leads there.
#pragma once

#include <map>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn {

class VertexScript : public Component {
 public:
  Ref<BoxCollider> boxCollider;
  Ref<GameObject> t_Edge, tr_Edge, r_Edge, rb_Edge, b_Edge, bl_Edge, l_Edge, lt_Edge;
  Ref<GameObject> t_Vertex, tr_Vertex, r_Vertex, rb_Vertex, b_Vertex, bl_Vertex, l_Vertex,
      lt_Vertex;
  // Keys 0-7 once SetDicValues has run, empty where there is no neighbour or line.
  std::map<int, Ref<GameObject>> dicVertexs;
  std::map<int, Ref<GameObject>> dicEdges;

  void Awake() override;
  void Start() override;

  void SetDicValues();

  // The field of direction d (0-7), for the wiring.
  Ref<GameObject>& VertexField(int d);
  Ref<GameObject>& EdgeField(int d);
};

}  // namespace tarn
