/*
 * Runs one frame of battle: steering, sweeping out dead units, spawning, updating units, then the
 * countdowns. The unit step has three regimes, normal scrolling, boss arrival and boss fight,
 * chosen by bossArrivalTimer and activeBoss. Deaths and respawns are only noted as timers during
 * the frame; UpdateTimers acts on them near its end and may call EndStage, which changes the
 * screen and clears the stage. Because activeBoss is a bare pointer, it is checked again after
 * each step that may delete units.
 */
#include "battle/SceneBattle.h"

#include "battle/Device.h"
#include "battle/Unit.h"
#include "definitions/ShipDefs.h"

#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/input/JoystickState.h"
#include "engine/math/MathDefs.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIElement.h"

#include <algorithm>

using namespace Urho3D;

namespace
{

/// A value in [a, b] from the engine's 15-bit generator.
float RandomIn(float a, float b)
{
    // The ends are reached exactly: for -0.1 and 0.1, a draw of 0 gives -0.1 and a draw of 32767
    // gives 0.1.
    return static_cast<float>(Rand()) * (b - a) / 32767.0f + a;
}

bool JoystickButton(const JoystickState* joystick, unsigned index)
{
    // The count is tested before the button is read, so a pad with few buttons, or none connected,
    // reads as not pressed.
    return joystick && joystick->GetNumButtons() > index && joystick->GetButtonDown(index);
}

}

void SceneBattle::UpdateBattle(float timeStep)
{
    const float dt = timeStep;
    CheckActiveBoss();

    // Player control.
    if (player && player->GetNode())
        SteerPlayer(dt);

    // Sky: it stands still while a boss arrives or fights.
    if (!activeBoss && skyNode)
        skyNode->Pitch(3.0f * dt);

    // Sweep and score.
    units.Sweep();
    CheckActiveBoss();
    for (auto it = effects.begin(); it != effects.end();)
    {
        // Erase returns the next entry, so the iterator moves on by itself only when nothing was
        // removed.
        if (it->second && it->second->dead)
            it = effects.Erase(it);
        else
            ++it;
    }
    if (player)
        player->UpdateParts();
    if (units.scoreChanged)
    {
        units.scoreChanged = false;
        SetHudText("Score", std::to_string(units.score));
    }

    // Spawning.
    if (!activeBoss)
        SpawnMapObjects();

    // The player's own update, and the loss of the ship.
    if (player)
    {
        player->Update(1.5f * dt, 1.5f * dt, 0);
        if (player->life <= 0.0f)
        {
            // The count before the loss decides. With 1 life left the loss leaves 0 and a ship
            // still comes back; the next loss finds 0, shows "none" and starts the 3 second
            // countdown to EndStage.
            const int before = lives;
            --lives;
            if (before > 0)
            {
                respawnTimer = 2.0f;
                // Longer than respawnTimer on purpose of the countdown in UpdateTimers: the ship
                // returns after 2 seconds and takes no collisions for the 2 seconds that follow.
                collisionDelay = 4.0f;
                SetHudText("Lives", std::to_string(lives));
            }
            else
            {
                stageEndTimer = 3.0f;
                SetHudText("Lives", "none");
            }
            UpdateLifeBars();
            player.reset();
            playerFlame = nullptr;
        }
    }

    // Units, by regime.
    if (bossArrivalTimer > 0.0f)
    {
        // Clock and scroll slow down with the timer. At 6 they run at the normal rate, dt and 4.5
        // * dt; at 3 they run at half of it, and they near the standstill of the fight as the
        // timer runs out.
        battleTime += bossArrivalTimer * dt / 6.0f;
        units.UpdateAll(3.0f * dt, 0.75f * bossArrivalTimer * dt, 0);
        CheckActiveBoss();
        if (activeBoss && activeBoss->GetNode() && activeBoss->GetNode()->GetPosition().z_ < 27.0f)
            bossArrivalTimer = dt / 10.0f;
    }
    else if (activeBoss)
    {
        // The world step is 0 and battleTime is left alone, so the map stands still until the boss
        // is gone.
        units.UpdateAll(4.5f * dt, 0.0f, 2);
        CheckActiveBoss();
        if (activeBoss && activeBoss->dead)
            SetActiveBoss(nullptr);
    }
    else
    {
        battleTime += dt;
        units.UpdateAll(1.5f * dt, 4.5f * dt, 0);
    }

    // Effect units, in every regime.
    for (auto& entry : effects)
    {
        if (entry.second)
            entry.second->Update(1.5f * dt, 4.5f * dt, 0);
    }

    UpdateTimers(dt);

    DropGroupItems();
}

// Needs a player with a node, which UpdateBattle checks before the call.
void SceneBattle::SteerPlayer(float dt)
{
    auto* input = GetSubsystem<Input>();
    auto keyDown = [input](int key) { return input && input->GetKeyDown(key); };
    const JoystickState* joystick = input ? input->GetJoystickByIndex(0) : nullptr;
    Node* node = player->GetNode();

    float speed = 15.0f;
    float reserve = 0.0f;
    if (keyDown(KEY_LSHIFT) || JoystickButton(joystick, 5))
    {
        reserve = player->boost;
        if (reserve > 0.0f)
            speed = 30.0f;
    }

    // Drawn once per frame, so a later placeFlame call replaces the flame's position with the same
    // jitter and just changes its length.
    const float jx = RandomIn(-0.1f, 0.1f);
    const float jz = RandomIn(-0.1f, 0.1f);
    auto placeFlame = [this, jx, jz](float back) {
        if (playerFlame)
            playerFlame->SetPosition(Vector3(jx, 0.0f, jz + back));
    };
    placeFlame(-0.8f);

    // While the boss makes its entrance the ship is drawn to the middle and does not answer.
    if (bossArrivalTimer > 4.0f)
    {
        Vector3 position = node->GetPosition();
        position.x_ /= 1.05f;
        position.z_ /= 1.05f;
        node->SetPosition(position);
        node->SetRotation(Quaternion::IDENTITY);
        // Leaving here also skips firing and the use of boost.
        return;
    }

    const float step = speed * dt;
    bool moved = false;
    Vector3 position = node->GetPosition();
    // The stick overrides the keys on its own axis only. Up and down held together cancel out away
    // from the limits, while left wins over right.
    if (joystickY == 0.0f)
    {
        if (keyDown(KEY_UP))
        {
            position.z_ = std::min(position.z_ + step, 30.0f);
            placeFlame(-1.1f);
            moved = true;
        }
        if (keyDown(KEY_DOWN))
        {
            position.z_ = std::max(position.z_ - step, -10.0f);
            placeFlame(-0.6f);
            moved = true;
        }
    }
    else
    {
        position.z_ = Clamp(position.z_ + step * joystickY, -10.0f, 30.0f);
        placeFlame(joystickY < 0.0f ? -0.6f : -1.1f);
        moved = true;
    }

    Quaternion roll = Quaternion::IDENTITY;
    if (joystickX == 0.0f)
    {
        if (keyDown(KEY_LEFT))
        {
            position.x_ = std::max(position.x_ - step, -20.0f);
            roll = Quaternion(0.0f, 0.0f, 15.0f);
            moved = true;
        }
        else if (keyDown(KEY_RIGHT))
        {
            position.x_ = std::min(position.x_ + step, 20.0f);
            roll = Quaternion(0.0f, 0.0f, -15.0f);
            moved = true;
        }
    }
    else
    {
        position.x_ = Clamp(position.x_ + step * joystickX, -20.0f, 20.0f);
        roll = Quaternion(0.0f, 0.0f, joystickX > 0.0f ? -15.0f : 15.0f);
        moved = true;
    }
    node->SetPosition(position);
    node->SetRotation(roll);

    // Boost drains by 1 per second, and only while the ship moves. reserve is above 0 only if the
    // boost control is held, so normal flight costs nothing.
    if (moved && reserve > 0.0f)
    {
        reserve -= dt;
        player->boost = std::max(reserve, 0.0f);
        UpdateLifeBars();
        if (reserve <= 0.0f)
            UpdateWeaponPanel();
    }

    const bool fire = keyDown(KEY_SPACE) || JoystickButton(joystick, 1) || JoystickButton(joystick, 2) ||
        JoystickButton(joystick, 3) || JoystickButton(joystick, 4);
    for (const std::unique_ptr<Device>& device : player->devices)
    {
        if (!device)
            continue;
        // Letting go of fire empties ownedUnits of beam devices alone; units of other devices are
        // left as they are.
        if (fire)
            device->Fire();
        else if (device->GetDeviceType() == "beam")
            device->ownedUnits.clear();
    }
}

// One branch runs per frame, so an earlier countdown holds up the later ones: a boss arrival waits
// until collisionDelay is over.
void SceneBattle::UpdateTimers(float dt)
{
    if (collisionDelay > 0.0f)
    {
        collisionDelay -= dt;
        if (respawnTimer > 0.0f)
        {
            respawnTimer -= dt;
            if (respawnTimer <= 0.0f)
                CreatePlayerShip();
        }
        if (collisionDelay <= 0.0f && player)
            player->SubscribeCollision();
    }
    else if (bossArrivalTimer > 0.0f)
    {
        bossArrivalTimer -= dt;
        if (bossArrivalTimer < 0.0f)
            bossArrivalTimer = 0.0f;
    }
    else if (activeBoss && player)
    {
        if (Node* bossNode = activeBoss->GetNode())
        {
            Vector3 position = bossNode->GetPosition();
            if (position.z_ > 27.0f)
            {
                // Aims at 25 but stops at 27, so the boss passes the limit instead of creeping up
                // to it. From z = 35 with dt = 0.02 the step is 10 * 0.02 * 1.5 = 0.3.
                position.z_ -= (position.z_ - 25.0f) * dt * 1.5f;
                bossNode->SetPosition(position);
            }
        }
    }
    else if (stageEndTimer > 0.0f)
    {
        // A step that divides the countdown exactly lands on 0: that is run out too.
        stageEndTimer -= dt;
        if (stageEndTimer <= 0.0f)
            EndStage();
    }
}

// SetState must come before the resets below, since the menu reads battleTime and the end dialog
// reads the score and gameWon. UpdateBattle still calls DropGroupItems after this, with mapData
// already null.
void SceneBattle::EndStage()
{
    mapData.reset();
    if (mapIndex < mapList.size() && player)
        SetState(GameStateMenu);
    else
    {
        // A ship still flying here has come through the last map.
        gameWon = player != nullptr;
        player.reset();
        playerFlame = nullptr;
        mapIndex = 0;
        SetState(GameStateEndDialog);
        lives = 3;
        SetHudText("Lives", "3");
    }

    for (Node* node : lightNodes)
    {
        if (node)
            node->Remove();
    }
    lightNodes.clear();
    units.Clear();
    SetActiveBoss(nullptr);
    // Zero makes the next entry into play load a map instead of resuming this one.
    battleTime = 0.0f;
    stageEndTimer = 0.0f;
    collisionDelay = 0.0f;
    bossArrivalTimer = 0.0f;
}
