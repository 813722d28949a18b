#include "track/BeadLinkSpline.h"

// TODO: the link's material and curve come with the link itself.
void BeadLinkSpline::SetUpSplineConnector(engine::Color) {}
void BeadLinkSpline::UpdateSpline() {}
