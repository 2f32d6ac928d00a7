// What a match on this device offers beyond the moves: its turn clock, the computer's level and
// the table Perfect plays from, the hint, taking moves back, and setting the match from a
// position, which taking back is made of.
#include <algorithm>

#include "board/board_walk.h"
#include "board/in_game_manager_script.h"
#include "board/kelv_goti_script.h"
#include "board/solved_tables.h"
#include "rules/solved_table.h"
#include "shell/shown.h"

namespace tarn {
namespace {

// Turns, as the hint counts them: each side's move is one.
std::string Turns(int turns) {
  return std::to_string(turns) + (turns == 1 ? " turn" : " turns");
}

// What the hint says of the position: won, drawn or lost with best play, when the table knows.
std::string HintText(const std::optional<rules::Outcome>& outcome) {
  if (!outcome) return "Suggested move";
  switch (outcome->result) {
    case rules::Result::kWin:
      return "You win in " + Turns(outcome->turns);
    case rules::Result::kLoss:
      return "You lose in " + Turns(outcome->turns);
    case rules::Result::kDraw:
      break;
  }
  return "A draw with best play";
}

// Stops a search under way; its move is not wanted.
void Drop(const std::unique_ptr<MoveSearch>& search) {
  if (!search || !search->Pending()) return;
  search->Hurry();
  search->Take();
}

}  // namespace

void InGameManagerScript::PrepareMatchHelp() {
  if (iTurnClock != Settings::kStandardTurnClock)
    for (const Ref<Kelv_PlayerScript>& side : {youPlayer, oppPlayer})
      if (side) side->fMaxTimeToChaal = static_cast<float>(iTurnClock);
  listTurnStarts.clear();
  Show(m_HintButton, againstComputer_);
  Show(m_UndoButton, againstComputer_);
  if (!againstComputer_) return;
  const rules::Variant variant = MatchVariant();
  if (computerLevel == rules::Level::kPerfect)
    SolvedTables::Shared().Prepare(variant.rules, variant.layout);
  tableAtStart_ = SolvedTables::Shared().Ready(variant.rules, variant.layout);
  if (computerLevel == rules::Level::kEasy) return;
  // Only Medium draws: its seed comes from the game's generator, so a seeded run repeats.
  const std::uint64_t seed = computerLevel == rules::Level::kMedium
                                 ? static_cast<std::uint64_t>(Random::Range(0, 1 << 30))
                                 : 0;
  computerSearch = std::make_unique<MoveSearch>(computerLevel, seed);
}

bool InGameManagerScript::AgainstComputer() const {
  return againstComputer_;
}

const rules::SolvedTable* InGameManagerScript::MatchTable() const {
  // On the virtual clock a table finished during the match waits for the next one, so that
  // the match plays the same whenever the table happens to be done.
  if (!Time::followsWallClock()) return tableAtStart_;
  const rules::Variant variant = MatchVariant();
  return SolvedTables::Shared().Ready(variant.rules, variant.layout);
}

void InGameManagerScript::RecordTurnStart() {
  HideHint();
  TurnStartRecord record{MatchPosition(), {}};
  for (int k = 1; k <= rules::kPointCount; ++k)
    if (const Kelv_GotiScript* piece = PieceOn(VertexAt(k)))
      record.names[k] = piece->gameObject()->name();
  listTurnStarts.push_back(std::move(record));
}

std::vector<std::uint64_t> InGameManagerScript::EarlierPositions() const {
  std::vector<std::uint64_t> hashes;
  for (size_t i = 0; i + 1 < listTurnStarts.size(); ++i)
    hashes.push_back(listTurnStarts[i].position.hash);
  return hashes;
}

void InGameManagerScript::SetMatchPosition(const rules::Position& position,
                                           const PieceNames* names) {
  Kelv_PlayerScript* you = youPlayer.get();
  Kelv_PlayerScript* opp = oppPlayer.get();
  if (!you || !opp) return;
  StopAllCoroutines();  // a turn hand-over under way
  Drop(computerSearch);
  HideHint();
  for (Kelv_PlayerScript* side : {you, opp}) side->ResetTurn();
  you->SetPieces(position.pieces[rules::kNear], names);
  opp->SetPieces(position.pieces[rules::kFar], names);
  sideToMove = position.toMove;
  StartCoroutine(IE_PlayerHandler(position.toMove == rules::kNear, kMatchStart));
}

bool InGameManagerScript::CanHint() const {
  const Kelv_PlayerScript* you = youPlayer.get();
  return againstComputer_ && you && !ResultsShowing() && !Settings::isPause &&
         sideToMove == rules::kNear && you->IsWaitingForMove();
}

bool InGameManagerScript::CanUndo() const {
  if (!CanHint()) return false;
  // An earlier turn of the player's to go back to (the last record is this turn).
  return std::any_of(listTurnStarts.begin(), listTurnStarts.end() - 1,
                     [](const auto& turn) { return turn.position.toMove == rules::kNear; });
}

void InGameManagerScript::UndoButtonOnTap(GameObject*) {
  if (!CanUndo()) return;
  PlayTap();
  for (size_t i = listTurnStarts.size() - 1; i-- > 0;) {
    if (listTurnStarts[i].position.toMove != rules::kNear) continue;
    const TurnStartRecord back = std::move(listTurnStarts[i]);
    listTurnStarts.resize(i);  // that turn's start records it again
    SetMatchPosition(back.position, &back.names);
    return;
  }
}

void InGameManagerScript::HintButtonOnTap(GameObject*) {
  if (!CanHint() || hintPending_ || (m_HintFrom && m_HintFrom->activeSelf())) return;
  PlayTap();
  // Hard's move, or Perfect's from the table of a solved variant.
  const rules::SolvedTable* table = MatchTable();
  const rules::Level level = table ? rules::Level::kPerfect : rules::Level::kHard;
  if (!hintSearch || hintSearch->level() != level)
    hintSearch = std::make_unique<MoveSearch>(level, 0);
  hintSearch->UseTable(table);
  hintSearch->Start(BoardPosition(rules::kNear), EarlierPositions());
  hintPending_ = true;
  if (lbl_Hint) lbl_Hint->text = "Thinking...";
  Show(m_HintPlate, true);
  if (!Time::followsWallClock()) ShowHint(hintSearch->Take());
}

void InGameManagerScript::ShowHint(const std::optional<rules::Move>& move) {
  hintPending_ = false;
  GameObject* from = move ? VertexAt(move->from) : nullptr;
  GameObject* to = move ? VertexAt(move->to) : nullptr;
  if (!from || !to) {
    HideHint();
    return;
  }
  for (auto [marker, point] : {std::pair{m_HintFrom, from}, std::pair{m_HintTo, to}}) {
    if (!marker) continue;
    marker->SetParent(point);
    marker->transform.localPosition = {0, 0, 0};
    marker->SetActive(true);
  }
  const rules::SolvedTable* table = MatchTable();
  if (lbl_Hint)
    lbl_Hint->text = HintText(table ? table->Probe(BoardPosition(rules::kNear)) : std::nullopt);
  Show(m_HintPlate, true);
}

void InGameManagerScript::HideHint() {
  hintPending_ = false;
  Drop(hintSearch);
  Show(m_HintFrom, false);
  Show(m_HintTo, false);
  Show(m_HintPlate, false);
}

void InGameManagerScript::TableCancelButtonOnTap(GameObject*) {
  PlayTap();
  SolvedTables::Shared().Cancel();
  Show(m_TablePlate, false);
}

void InGameManagerScript::ShowTappable(const Ref<UIButton>& button, bool tappable) {
  if (!button || button->isEnabled() == tappable) return;
  button->SetIsEnabled(tappable);
  button->GetComponent<UIWidget>()->color = tappable ? Color::White() : Color::Grey(0.55f);
}

void InGameManagerScript::ShowTableProgress() {
  SolvedTables& tables = SolvedTables::Shared();
  tables.Poll();
  const std::optional<float> progress = tables.Progress();
  Show(m_TablePlate, progress.has_value());
  const float done = progress.value_or(0);
  if (spr_TableBar) spr_TableBar->fillAmount = done;
  if (lbl_Table)
    lbl_Table->text =
        "Preparing perfect play " + std::to_string(static_cast<int>(done * 100)) + " %";
}

void InGameManagerScript::UpdateHelp() {
  if (!againstComputer_) return;
  if (hintPending_ && hintSearch && hintSearch->Done()) ShowHint(hintSearch->Take());
  const bool hintShown = hintPending_ || (m_HintFrom && m_HintFrom->activeSelf());
  ShowTappable(m_HintButton, CanHint() && !hintShown);
  ShowTappable(m_UndoButton, CanUndo());
  ShowTableProgress();
}

}  // namespace tarn
