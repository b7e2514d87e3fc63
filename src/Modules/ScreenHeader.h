#pragma once

class IconButton;
class QLabel;
class TopCardView;

// Gives a secondary screen's top card the header's height of 86 and places the back button and title
// in it: both vertically centred, the arrow's picture 26 from the card's left edge and the title 15
// right of the picture, in the screens' title font.
void layOutScreenHeader(TopCardView *card, IconButton *backButton, QLabel *titleLabel);
