/*
 * Picks one of twelve fixed lists in Constants by side, game and layout. The caller gets a
 * reference to the list itself, not a copy.
 */
#include "board/start_points.h"

#include "shell/constants.h"

namespace tarn {

const std::vector<int>& StartPoints(bool bMe, bool tiger, int layout) {
  using C = Constants;
  static const std::vector<int>* you[] = {&C::listYouVertexs_0, &C::listYouVertexs_1,
                                          &C::listYouVertexs_2};
  static const std::vector<int>* opp[] = {&C::listOppVertexs_0, &C::listOppVertexs_1,
                                          &C::listOppVertexs_2};
  static const std::vector<int>* youTiger[] = {&C::listYouTigerVertexs_0, &C::listYouTigerVertexs_1,
                                               &C::listYouTigerVertexs_2};
  static const std::vector<int>* oppTiger[] = {&C::listOppTigerVertexs_0, &C::listOppTigerVertexs_1,
                                               &C::listOppTigerVertexs_2};
  // Keeps the index inside the three-entry arrays: layout 2 stays 2, while 3 and -1 both become 0.
  const int m = layout >= 0 && layout <= 2 ? layout : 0;
  if (tiger) return bMe ? *youTiger[m] : *oppTiger[m];
  return bMe ? *you[m] : *opp[m];
}

}  // namespace tarn
