// FIXME: the pages' windows, controls and layout come with the notebook issue; these keep what
// the pages are given, so that the load pipeline and the PNG save can use them.
#include "viewer/notebook_pages.h"

void PagePrimaryImage::PlaceTextOnPage(char* text) { strText = text ? text : ""; }
void PagePrimaryImage::PlaceImageOnPage(HPS hpsReduced) { hpsImage = hpsReduced; }
void PageStatistics::UpdateStatistics(char* text) { strText = text ? text : ""; }
void PageUserNotes::AddText(char* text) {
  if (text) strText += text;
}
