#include "orbit_scene.h"

#include "body.h"
#include "satellite.h"
#include "world_random.h"

#include <QtAlgorithms>

// Deals object k to the left, right, bottom or top edge by k & 3, 40 pixels outside the
// viewport, at a random place along that edge: one random number.
static void placeOutside(int k, int spawnWidth, int spawnHeight, float &x, float &y)
{
    const int r = worldRandom();
    int px;
    int py;
    switch (k & 3) {
    case 0:
        px = -40;
        py = r % spawnHeight;
        break;
    case 1:
        px = spawnWidth + 40;
        py = r % spawnHeight;
        break;
    case 2:
        px = r % spawnWidth;
        py = -40;
        break;
    default:
        px = r % spawnWidth;
        py = spawnHeight + 40;
        break;
    }
    x = float(px);
    y = float(py);
}

// The world's random numbers start afresh in every process, so every run starts from the same
// layout.
OrbitScene::OrbitScene(int width, int height)
    : Scene(width, height), nextSatellite(0), nextBody(0)
{
    // A zero size would leave no room along the edges; the stored size stays as given.
    const int spawnWidth = width == 0 ? 100 : width;
    const int spawnHeight = height == 0 ? 100 : height;

    for (int i = 0; i < 50; ++i) {
        Body *body = new Body;
        bodies.append(body);
        const int r = 10 + worldRandom() % 10;
        body->charge = 3.0f;
        body->radius = float(r);
        body->mass = r * r * 3.14;
        placeOutside(i, spawnWidth, spawnHeight, body->x, body->y);
    }

    for (int j = 0; j < 173; ++j) {
        Satellite *satellite = new Satellite(this);
        satellites.append(satellite);
        placeOutside(j, spawnWidth, spawnHeight, satellite->x, satellite->y);
    }
}

OrbitScene::~OrbitScene()
{
    qDeleteAll(satellites);
}

// Sends the satellites to the bodies in turn; both cursors wrap on their own, so after a
// round of all satellites the bodies have moved on by 173 mod 50.
void OrbitScene::dispatchTick()
{
    const int s = nextSatellite++;
    const int b = nextBody++;
    satellites.at(s)->sendTo(bodies.at(b));
    nextSatellite = nextSatellite % satellites.count();
    nextBody = nextBody % bodies.count();
}
