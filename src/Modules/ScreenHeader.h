#pragma once

class IconButton;
class QLabel;
class TopCardView;

// Places a secondary screen's back button and title in its top card: both vertically centred, the
// arrow's picture 26 from the card's left edge and the title 15 right of the picture, in the
// screens' title font.
void layOutScreenHeader(TopCardView *card, IconButton *backButton, QLabel *titleLabel);
