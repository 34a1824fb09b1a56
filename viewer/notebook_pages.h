// The three pages an image has in the information notebook: its picture and identification,
// its label text, and the user's notes.
#pragma once

#include <string>

#include "platform/iclui.h"

class PagePrimaryImage {
 public:
  void PlaceTextOnPage(char* text);
  void PlaceImageOnPage(HPS hpsReduced);
  LONG ImageBoxWidthOf() const { return lBoxWidth; }
  LONG ImageBoxHeightOf() const { return lBoxHeight; }
  const std::string& TextShown() const { return strText; }
  HPS ImageShown() const { return hpsImage; }

 private:
  LONG lBoxWidth = 240;
  LONG lBoxHeight = 240;
  std::string strText;
  HPS hpsImage = 0;
};

class PageStatistics {
 public:
  void UpdateStatistics(char* text);
  IString TextOf() const { return IString(strText); }

 private:
  std::string strText;
};

class PageUserNotes {
 public:
  void AddText(char* text);
  IString TextOf() const { return IString(strText); }

 private:
  std::string strText;
};
