// The shape tools: a drag makes a line, a rectangle or an ellipse from the press to the release
// (Shift: at 45-degree steps, square), each drawn by its tracker while the button is down. A
// click makes nothing. The tool stays for the next shape.
#pragma once

#include "layers/tools/CToolAnnotCreator.h"

class CShapeTracker;
class CTavroAnnotation;

class CToolAnnotShape : public CToolAnnotCreator {
public:
  CToolAnnotShape(CPDFBook* book, CWnd* host, int toolId, UINT cursorId);
  BOOL OnLButtonDown(UINT flags, POINT point) override;

protected:
  virtual CShapeTracker* CreateTracker(POINT press) = 0;
  // The annotation from start to end (page points), null when it cannot be made.
  virtual CTavroAnnotation* CreateShape(const PagePoint& start, const PagePoint& end) = 0;
  // The page the shape goes to.
  virtual int PageOf(const PagePoint& start, const PagePoint& end);
};

class CToolAnnotLine : public CToolAnnotShape {
public:
  CToolAnnotLine(CPDFBook* book, CWnd* host);

protected:
  CShapeTracker* CreateTracker(POINT press) override;
  CTavroAnnotation* CreateShape(const PagePoint& start, const PagePoint& end) override;
};

class CToolAnnotRectangle : public CToolAnnotShape {
public:
  CToolAnnotRectangle(CPDFBook* book, CWnd* host);

protected:
  CShapeTracker* CreateTracker(POINT press) override;
  CTavroAnnotation* CreateShape(const PagePoint& start, const PagePoint& end) override;
};

class CToolAnnotEllipse : public CToolAnnotShape {
public:
  CToolAnnotEllipse(CPDFBook* book, CWnd* host);

protected:
  CShapeTracker* CreateTracker(POINT press) override;
  CTavroAnnotation* CreateShape(const PagePoint& start, const PagePoint& end) override;
  // The ellipse goes to the page under the release.
  int PageOf(const PagePoint& start, const PagePoint& end) override { return end.page; }
};
