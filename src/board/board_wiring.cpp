// Wiring the point objects from the tables of the chosen layout, hiding what the layout leaves
// out, and the board-wide resets of highlights and tap areas.
#include "board/board_walk.h"
#include "board/in_game_manager_script.h"
#include "board/kelv_goti_script.h"
#include "board/vertex_script.h"
#include "profile/player_profile.h"
#include "shell/constants.h"

namespace tarn {
namespace {

// Picks the table by the current mode type. A value outside 0 to 2 falls back to layout 0, so the
// array index stays in range.
const Constants::BoardTable& TableOf(bool lines) {
  using C = Constants;
  static const C::BoardTable* points[] = {&C::listVertexInfo_0, &C::listVertexInfo_1,
                                          &C::listVertexInfo_2};
  static const C::BoardTable* edges[] = {&C::listEdgeInfo_0, &C::listEdgeInfo_1,
                                         &C::listEdgeInfo_2};
  const int m =
      PlayerProfile::iModeType >= 0 && PlayerProfile::iModeType <= 2 ? PlayerProfile::iModeType : 0;
  return lines ? *edges[m] : *points[m];
}

// Sets, for every point, the field of each direction whose table entry n is not 0 to object n.
void Wire(const std::vector<Ref<GameObject>>& vertices, const std::vector<Ref<GameObject>>& targets,
          bool lines) {
  const Constants::BoardTable& table = TableOf(lines);
  // Row i of the table belongs to the point at index i. The shorter of the two ends the loop, so a
  // surplus point or row is left alone.
  for (size_t i = 0; i < vertices.size() && i < table.size(); ++i) {
    auto* links = vertices[i] ? vertices[i]->GetComponent<VertexScript>() : nullptr;
    if (!links) continue;
    for (int d = 0; d < static_cast<int>(table[i].size()); ++d) {
      // Entries count objects from 1: an entry of 5 takes targets[4]. A 0, or a number past the
      // end of the list, leaves the field as it was.
      const int n = table[i][d];
      if (n < 1 || n > static_cast<int>(targets.size())) continue;
      (lines ? links->EdgeField(d) : links->VertexField(d)) = targets[n - 1];
    }
  }
}

GameObject* FirstNamed(const std::vector<Ref<GameObject>>& objects, const std::string& name) {
  for (const Ref<GameObject>& o : objects)
    if (o && o->name() == name) return o.get();
  return nullptr;
}

}  // namespace

// Points link to other points, so the same list serves as the source and as the targets.
void InGameManagerScript::InitAndSetVertes() {
  Wire(listVertex, listVertex, false);
}

void InGameManagerScript::InitAndSetEdges() {
  Wire(listVertex, listEdges, true);
}

void InGameManagerScript::SetDicValuesForVertex() {
  for (const Ref<GameObject>& vertex : listVertex)
    if (auto* links = vertex ? vertex->GetComponent<VertexScript>() : nullptr)
      links->SetDicValues();
}

// Layout 0 uses the full board, so it returns early, as does a value that is not a known layout. A
// listed name without a matching object is passed over.
void InGameManagerScript::HideEdgeAndVertexByNumber() {
  const int layout = PlayerProfile::iModeType;
  if (layout != 1 && layout != 2) return;
  const auto& points = layout == 1 ? Constants::listHideVertexs_1 : Constants::listHideVertexs_2;
  const auto& lines = layout == 1 ? Constants::listHideEdge_1 : Constants::listHideEdge_2;
  // A hidden point stays in the list; at zero size it can be neither seen nor tapped.
  for (const std::string& name : points)
    if (GameObject* vertex = FirstNamed(listVertex, name)) vertex->transform.localScale = {0, 0, 0};
  // A hidden line is switched off but keeps its place in listEdges, so the line numbers in the
  // tables still match the list.
  for (const std::string& name : lines)
    if (GameObject* line = FirstNamed(listEdges, name)) line->SetActive(false);
}

// The switch covers hidden points too; it is their zero scale, not this flag, that keeps them from
// being tapped.
void InGameManagerScript::SetBboxCollider(bool bValue) {
  for (const Ref<GameObject>& vertex : listVertex)
    if (auto* links = vertex ? vertex->GetComponent<VertexScript>() : nullptr)
      if (links->boxCollider) links->boxCollider->SetEnabled(bValue);
}

// Clears the look of a selection for both sides, and the isSelected flag of each piece found on a
// point. The move lists and goVertexFrom of a side are not touched, so code that drops a selection
// must clear those as well, as ClearSideMoves does.
void InGameManagerScript::HideAllLineAndVertexActived() {
  for (const Ref<GameObject>& line : listEdges)
    if (auto* widget = line ? line->GetComponent<UIWidget>() : nullptr)
      widget->color = Color::White();
  for (const Ref<GameObject>& vertex : listVertex) {
    if (!vertex) continue;
    if (auto* sprite = vertex->GetComponent<UISprite>()) sprite->color = Color::Black();
    if (Kelv_GotiScript* piece = PieceOn(vertex.get())) {
      piece->StopRingAnim();
      piece->isSelected = false;
    }
  }
}

}  // namespace tarn
