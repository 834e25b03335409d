/*
 * Text builds the cells the tests compare and store, and Assign carries their text and buffer flag
 * along with the base state.
 */
#include "toolkit/grid/data/tests/GridTestCells.h"

IMPLEMENT_DYNCREATE(GridTestTextCell, CSolGridCell)
IMPLEMENT_SOL_GRID_CELL_PLACEMENT(GridTestTextCell)

void GridTestTextCell::Assign(const CSolGridCell& other) {
  CSolGridCell::Assign(other);
  // A source of another class leaves the text and flag unchanged.
  if (other.IsKindOf(RUNTIME_CLASS(GridTestTextCell))) {
    m_strText = static_cast<const GridTestTextCell&>(other).m_strText;
    m_bOwnBuffer = static_cast<const GridTestTextCell&>(other).m_bOwnBuffer;
  }
}

GridTestTextCell Text(LPCWSTR text, bool ownBuffer) {
  GridTestTextCell cell;
  cell.SetText(text, 0);
  cell.m_bOwnBuffer = ownBuffer;
  return cell;
}
