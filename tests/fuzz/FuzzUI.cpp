/*
 * Puts a layout through one round of the shared UI's work and leaves the root as it was, so inputs
 * do not pile up. A null layout is ignored.
 */
#include "FuzzUI.h"

#include "FuzzSupport.h"

#include "engine/ui/UI.h"
#include "engine/ui/UIBatch.h"

#include <vector>

using namespace Urho3D;

void FuzzShowLayout(UIElement* layout)
{
    UI* ui = FuzzContext()->GetSubsystem<UI>();
    if (!ui || !layout)
        return;
    ui->GetRoot()->AddChild(layout);
    ui->Update(0.02f);
    // Two opposite corners of the 1024x768 root and a point inside it.
    for (const IntVector2& point : {IntVector2(0, 0), IntVector2(100, 100), IntVector2(1023, 767)})
        ui->GetElementAt(point, false);
    std::vector<UIBatch> batches;
    std::vector<float> vertexData;
    ui->GetBatches(batches, vertexData);
    layout->Remove();
}
