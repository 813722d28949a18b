/*
 * Wraps a JSON description of input actions so that code can reach its maps, actions and control
 * schemes as fields and hand whole receivers to a map. The constructor parses the description, and
 * one table per map then ties each action's name to the wrapper field that holds it and the
 * receiver operation it calls. FindMap, ForgetMap and the map views all walk those tables, so none
 * of them names an action itself. The wrapper also keeps the list of receivers for each map, which
 * the views use to avoid double subscriptions. Dispose swaps the asset for an empty one and clears
 * what was found in the old one.
 */
#include "frontend/TorvyControls.h"

#include <algorithm>
#include <functional>

#include "engine/log/Log.h"

namespace {

// The action description, in the input actions' JSON format.
constexpr std::string_view kDescription = R"json({ "version": 1, "name": "TorvyControls",
  "maps": [
    { "name": "Player", "id": "b99279ca-3c47-4620-8be1-7a13ff1a5dc0",
      "actions": [
        {"name": "Move", "type": "Value", "id": "c15521b1-b3dc-450a-9daa-37e51b591d75", "expectedControlType": "Vector2", "processors": "", "interactions": "", "initialStateCheck": true},
        {"name": "Look", "type": "Value", "id": "3f372617-f0ba-4f3a-86f0-ce2ea6ec39c1", "expectedControlType": "Vector2", "processors": "", "interactions": "", "initialStateCheck": true},
        {"name": "Attack", "type": "Button", "id": "4a800646-417a-4105-bc31-99944567ceb1", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Interact", "type": "Button", "id": "732242fd-a890-4e32-9297-9bfcbbeb508f", "expectedControlType": "Button", "processors": "", "interactions": "Hold", "initialStateCheck": false},
        {"name": "Crouch", "type": "Button", "id": "df7142dc-af29-46f8-b774-4cca4d909eb2", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Jump", "type": "Button", "id": "e8af30f7-c70b-43bf-a4d0-b50f658c6762", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Previous", "type": "Button", "id": "deeda8b2-3927-47d6-8375-d0341e4f6f2a", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Next", "type": "Button", "id": "cecf4f4e-5ba8-4780-90ce-f798e6c648e7", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Sprint", "type": "Button", "id": "a1fa7d4a-cde5-40db-9c54-e05b42a9ba21", "expectedControlType": "", "processors": "", "interactions": "", "initialStateCheck": false}
      ],
      "bindings": [
        {"name": "", "id": "293a9acc-2652-48ff-842a-2f9da1b4ba07", "path": "<Gamepad>/leftStick", "interactions": "", "processors": "", "groups": ";Gamepad", "action": "Move", "isComposite": false, "isPartOfComposite": false},
        {"name": "WASD", "id": "467c0714-a9fb-4797-aa59-c1698d242349", "path": "Dpad", "interactions": "", "processors": "", "groups": "", "action": "Move", "isComposite": true, "isPartOfComposite": false},
        {"name": "up", "id": "11e760a5-a6d5-430a-82b7-075d2a3a0c78", "path": "<Keyboard>/w", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse", "action": "Move", "isComposite": false, "isPartOfComposite": true},
        {"name": "up", "id": "071d1481-5649-48e9-9846-6a921f7ea79c", "path": "<Keyboard>/upArrow", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse", "action": "Move", "isComposite": false, "isPartOfComposite": true},
        {"name": "down", "id": "daa4ed3c-3454-4ae4-8628-7225154d1eb0", "path": "<Keyboard>/s", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse", "action": "Move", "isComposite": false, "isPartOfComposite": true},
        {"name": "down", "id": "95522f9a-6757-4c02-a1c2-df96fa5e2d63", "path": "<Keyboard>/downArrow", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse", "action": "Move", "isComposite": false, "isPartOfComposite": true},
        {"name": "left", "id": "e57b37e7-704b-4d09-af2e-ab42fd8cfe33", "path": "<Keyboard>/a", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse", "action": "Move", "isComposite": false, "isPartOfComposite": true},
        {"name": "left", "id": "a40f9ca3-df62-492c-982a-3add9b872a76", "path": "<Keyboard>/leftArrow", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse", "action": "Move", "isComposite": false, "isPartOfComposite": true},
        {"name": "right", "id": "942af46d-1c8d-4358-a2db-0c01afd798c2", "path": "<Keyboard>/d", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse", "action": "Move", "isComposite": false, "isPartOfComposite": true},
        {"name": "right", "id": "5d3ffd11-a23c-4698-a32d-c48296ce3859", "path": "<Keyboard>/rightArrow", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse", "action": "Move", "isComposite": false, "isPartOfComposite": true},
        {"name": "", "id": "bf3ba33a-183c-44e2-9d66-a3582e62fe86", "path": "<XRController>/{Primary2DAxis}", "interactions": "", "processors": "", "groups": "XR", "action": "Move", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "ac189004-8387-4e75-bc93-a36cdff27e9f", "path": "<Joystick>/stick", "interactions": "", "processors": "", "groups": "Joystick", "action": "Move", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "9fc62455-73dd-4732-8555-2a83319f69e3", "path": "<Gamepad>/rightStick", "interactions": "", "processors": "", "groups": ";Gamepad", "action": "Look", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "4804ef24-cc59-44d0-bc17-d84637db2982", "path": "<Pointer>/delta", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse;Touch", "action": "Look", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "1f05f4d1-1a38-4927-812e-cd08801f772d", "path": "<Joystick>/{Hatswitch}", "interactions": "", "processors": "", "groups": "Joystick", "action": "Look", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "4754665a-16eb-480f-bfcd-88b9d170d65a", "path": "<Gamepad>/buttonWest", "interactions": "", "processors": "", "groups": ";Gamepad", "action": "Attack", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "29663157-072a-468b-9e47-921f47d9e875", "path": "<Mouse>/leftButton", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse", "action": "Attack", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "afaaa713-1d26-4313-a970-3feebd8700eb", "path": "<Touchscreen>/primaryTouch/tap", "interactions": "", "processors": "", "groups": ";Touch", "action": "Attack", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "6cd92a40-17cd-479a-9600-66c386988190", "path": "<Joystick>/trigger", "interactions": "", "processors": "", "groups": "Joystick", "action": "Attack", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "2b1a7ae1-af74-4c55-b949-3d417afdf260", "path": "<XRController>/{PrimaryAction}", "interactions": "", "processors": "", "groups": "XR", "action": "Attack", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "4f3d0144-7485-4165-a2fe-005b88ebf5e6", "path": "<Keyboard>/enter", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Attack", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "6aedf88b-6fe2-45d4-b5b7-28bf7c208071", "path": "<Keyboard>/2", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Next", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "41a204e9-1848-4df7-93a1-c30b986f3042", "path": "<Gamepad>/dpad/right", "interactions": "", "processors": "", "groups": "Gamepad", "action": "Next", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "73011544-3c7b-40fc-a4e2-4875797a05ab", "path": "<Keyboard>/leftShift", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Sprint", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "7d32da7c-f063-4104-9d88-ae97dd8e5608", "path": "<Gamepad>/leftStickPress", "interactions": "", "processors": "", "groups": "Gamepad", "action": "Sprint", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "7d32a82f-24af-4bee-91b0-02ee1102c9f5", "path": "<XRController>/trigger", "interactions": "", "processors": "", "groups": "XR", "action": "Sprint", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "70ffec24-924a-4cd7-844c-044fb416aad9", "path": "<Keyboard>/space", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Jump", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "67db15ca-b473-4920-934a-2c3c04e4217b", "path": "<Gamepad>/buttonSouth", "interactions": "", "processors": "", "groups": "Gamepad", "action": "Jump", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "0552d4c0-6c50-45cc-bcbb-d0fff1a58c2e", "path": "<XRController>/secondaryButton", "interactions": "", "processors": "", "groups": "XR", "action": "Jump", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "5e32102d-91c4-4cbd-b5b0-7e1458f52363", "path": "<Keyboard>/1", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Previous", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "5b08b56f-4377-43f7-b896-5416f06b36b1", "path": "<Gamepad>/dpad/left", "interactions": "", "processors": "", "groups": "Gamepad", "action": "Previous", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "0af4a5a4-304f-4649-87b3-1dc04d628fed", "path": "<Keyboard>/e", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Interact", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "cc3681ee-7821-43c2-8f54-7b62a0dff8d3", "path": "<Gamepad>/buttonNorth", "interactions": "", "processors": "", "groups": "Gamepad", "action": "Interact", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "190b6895-634d-4cd9-9869-84a4418e0b03", "path": "<Gamepad>/buttonEast", "interactions": "", "processors": "", "groups": "Gamepad", "action": "Crouch", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "06728249-4ffc-4603-b140-7caa08e743c2", "path": "<Keyboard>/c", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Crouch", "isComposite": false, "isPartOfComposite": false}
      ] },
    { "name": "UI", "id": "5bb8508a-eda5-4365-81fb-999ffd24853e",
      "actions": [
        {"name": "Navigate", "type": "PassThrough", "id": "81b4feac-9606-47d8-8017-e256fb9fb699", "expectedControlType": "Vector2", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Submit", "type": "Button", "id": "cdfb33ac-efa6-48f1-8585-c65548576b8d", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Cancel", "type": "Button", "id": "1d21cc56-4064-43d6-bd63-2c395bb7f552", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Point", "type": "PassThrough", "id": "c663425b-256d-4ff3-b4d9-a89d08feeac8", "expectedControlType": "Vector2", "processors": "", "interactions": "", "initialStateCheck": true},
        {"name": "Click", "type": "PassThrough", "id": "4012b491-3ae3-4848-8074-bfa332f439e7", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": true},
        {"name": "RightClick", "type": "PassThrough", "id": "2eb1e04c-43b9-4ff3-802b-b7a0df7bae22", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "MiddleClick", "type": "PassThrough", "id": "ae1ca939-9a9a-4d62-b535-cafd3fa44a68", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "ScrollWheel", "type": "PassThrough", "id": "b8ae9b96-4a97-4a70-94ff-78d8eac99f4e", "expectedControlType": "Vector2", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "TrackedDevicePosition", "type": "PassThrough", "id": "081257d1-5e65-4926-a542-b338c2f770ae", "expectedControlType": "Vector3", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "TrackedDeviceOrientation", "type": "PassThrough", "id": "bdc3428f-9888-480f-abf0-64468fa52057", "expectedControlType": "Quaternion", "processors": "", "interactions": "", "initialStateCheck": false}
      ],
      "bindings": [
        {"name": "Gamepad", "id": "2882c8ed-c1db-4ef4-8981-d39df13b5080", "path": "2DVector", "interactions": "", "processors": "", "groups": "", "action": "Navigate", "isComposite": true, "isPartOfComposite": false},
        {"name": "up", "id": "3284254f-d765-4ec7-a503-877782162cff", "path": "<Gamepad>/leftStick/up", "interactions": "", "processors": "", "groups": ";Gamepad", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "up", "id": "3eafcf21-6255-4ba7-bd80-78455dd0f901", "path": "<Gamepad>/rightStick/up", "interactions": "", "processors": "", "groups": ";Gamepad", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "down", "id": "8dbbbca1-8bc2-4b0e-a357-1e05f5c0fc1f", "path": "<Gamepad>/leftStick/down", "interactions": "", "processors": "", "groups": ";Gamepad", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "down", "id": "7ceb1b7b-507f-432b-a8ee-af9cc600339d", "path": "<Gamepad>/rightStick/down", "interactions": "", "processors": "", "groups": ";Gamepad", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "left", "id": "0813e30b-9cdc-415d-b3cd-0645ea508097", "path": "<Gamepad>/leftStick/left", "interactions": "", "processors": "", "groups": ";Gamepad", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "left", "id": "6deda758-ef02-498f-a4a6-535b3f4fb043", "path": "<Gamepad>/rightStick/left", "interactions": "", "processors": "", "groups": ";Gamepad", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "right", "id": "16f134f9-56e5-4af5-8607-987c780b6075", "path": "<Gamepad>/leftStick/right", "interactions": "", "processors": "", "groups": ";Gamepad", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "right", "id": "21411b96-1a6e-4640-8ea1-69e64343c162", "path": "<Gamepad>/rightStick/right", "interactions": "", "processors": "", "groups": ";Gamepad", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "", "id": "edb1bdc5-b136-41ad-8df7-ac98335d54b7", "path": "<Gamepad>/dpad", "interactions": "", "processors": "", "groups": ";Gamepad", "action": "Navigate", "isComposite": false, "isPartOfComposite": false},
        {"name": "Joystick", "id": "7caddf4f-423b-4db3-b628-cbac240104b3", "path": "2DVector", "interactions": "", "processors": "", "groups": "", "action": "Navigate", "isComposite": true, "isPartOfComposite": false},
        {"name": "up", "id": "e59dfce1-8b70-447a-a02c-691a728768dc", "path": "<Joystick>/stick/up", "interactions": "", "processors": "", "groups": "Joystick", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "down", "id": "1b3ad86b-c8fb-4714-8d00-bafd6168d6ca", "path": "<Joystick>/stick/down", "interactions": "", "processors": "", "groups": "Joystick", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "left", "id": "8a910438-5e5c-4222-b432-4df441bc68c3", "path": "<Joystick>/stick/left", "interactions": "", "processors": "", "groups": "Joystick", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "right", "id": "71e237ec-20fd-4ae0-ab30-13b96ccd33d2", "path": "<Joystick>/stick/right", "interactions": "", "processors": "", "groups": "Joystick", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "Keyboard", "id": "cefc4a69-2580-432a-9712-462d38e98ed3", "path": "2DVector", "interactions": "", "processors": "", "groups": "", "action": "Navigate", "isComposite": true, "isPartOfComposite": false},
        {"name": "up", "id": "04655520-2584-4058-ac01-a14bb9b3a3d1", "path": "<Keyboard>/w", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "up", "id": "fb3d452a-38d7-4bd9-a880-ec07ab06e683", "path": "<Keyboard>/upArrow", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "down", "id": "d1ea45e7-a812-4de4-9c30-1ec9a59e9d41", "path": "<Keyboard>/s", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "down", "id": "986f8c11-eedf-404b-bea2-fad45a7d6986", "path": "<Keyboard>/downArrow", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "left", "id": "b405b370-8eaa-48b0-92c3-fcbba8236113", "path": "<Keyboard>/a", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "left", "id": "77e850b5-6812-461e-93f0-580c0bd99f98", "path": "<Keyboard>/leftArrow", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "right", "id": "529e73e1-7848-46e1-b58f-24e6441cdb1e", "path": "<Keyboard>/d", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "right", "id": "5d9065a8-dd2c-4964-93a3-70a7eeeeb726", "path": "<Keyboard>/rightArrow", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Navigate", "isComposite": false, "isPartOfComposite": true},
        {"name": "", "id": "a443387d-ae1c-47b0-be9f-f85b0fd90438", "path": "*/{Submit}", "interactions": "", "processors": "", "groups": "Keyboard&Mouse;Gamepad;Touch;Joystick;XR", "action": "Submit", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "d2bb0b98-8add-424a-a5df-c6d5ef27db61", "path": "*/{Cancel}", "interactions": "", "processors": "", "groups": "Keyboard&Mouse;Gamepad;Touch;Joystick;XR", "action": "Cancel", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "118fb4ec-dde5-416b-aba9-4dad18c4c6ed", "path": "<Mouse>/position", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Point", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "1d7d81e0-fb05-49a8-96f2-3f416d249dde", "path": "<Pen>/position", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "Point", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "a5389e7d-d431-43bb-8d2c-c68cdfdd10fe", "path": "<Touchscreen>/touch*/position", "interactions": "", "processors": "", "groups": "Touch", "action": "Point", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "00018e45-1170-4456-abbd-a12eee652582", "path": "<Mouse>/leftButton", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse", "action": "Click", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "0b7c6124-4e20-4583-ad3f-b7cacb34ed43", "path": "<Pen>/tip", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse", "action": "Click", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "e2e35562-610f-4238-bbea-f339229b4f33", "path": "<Touchscreen>/touch*/press", "interactions": "", "processors": "", "groups": "Touch", "action": "Click", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "e238f807-013f-4c00-a65d-a48696c28f67", "path": "<XRController>/trigger", "interactions": "", "processors": "", "groups": "XR", "action": "Click", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "dd4cd79c-c8c5-4f25-b7fd-0fe1731c5694", "path": "<Mouse>/scroll", "interactions": "", "processors": "", "groups": ";Keyboard&Mouse", "action": "ScrollWheel", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "0519e719-8734-4119-b7e1-c2ae7ecb72ab", "path": "<Mouse>/rightButton", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "RightClick", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "457d391d-f8af-4766-94cd-9b534bda02f2", "path": "<Mouse>/middleButton", "interactions": "", "processors": "", "groups": "Keyboard&Mouse", "action": "MiddleClick", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "97e65b94-ae5f-4f1f-8829-877b3f883ff4", "path": "<XRController>/devicePosition", "interactions": "", "processors": "", "groups": "XR", "action": "TrackedDevicePosition", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "8c63d766-0025-433f-8212-0ecaa555a1c2", "path": "<XRController>/deviceRotation", "interactions": "", "processors": "", "groups": "XR", "action": "TrackedDeviceOrientation", "isComposite": false, "isPartOfComposite": false}
      ] }
  ],
  "controlSchemes": [
    {"name": "Keyboard&Mouse", "bindingGroup": "Keyboard&Mouse", "devices": [{"devicePath": "<Keyboard>", "isOptional": false, "isOR": false}, {"devicePath": "<Mouse>", "isOptional": false, "isOR": false}]},
    {"name": "Gamepad", "bindingGroup": "Gamepad", "devices": [{"devicePath": "<Gamepad>", "isOptional": false, "isOR": false}]},
    {"name": "Touch", "bindingGroup": "Touch", "devices": [{"devicePath": "<Touchscreen>", "isOptional": false, "isOR": false}]},
    {"name": "Joystick", "bindingGroup": "Joystick", "devices": [{"devicePath": "<Joystick>", "isOptional": false, "isOR": false}]},
    {"name": "XR", "bindingGroup": "XR", "devices": [{"devicePath": "<XRController>", "isOptional": false, "isOR": false}]}
  ] })json";

using Context = const engine::InputActionContext&;

// Subscribes one receiver operation to an action's three phases, on behalf of the receiver.
template <typename Receiver>
void Subscribe(engine::InputAction* action, Receiver* instance,
               void (Receiver::*operation)(Context)) {
    // An action is null when Required did not find it or after Dispose. It is passed over here, so
    // the receiver's other operations are still subscribed.
    if (action == nullptr) return;
    // The lambda holds the receiver as a plain pointer and does not own it, so a receiver must be
    // removed before it is destroyed. Both captures are copies, because the listeners go on living
    // after this function has returned.
    auto call = [instance, operation](Context context) { (instance->*operation)(context); };
    // The second argument marks the listener as belonging to this receiver, which is the key
    // Unsubscribe uses later. One operation serves all three phases: OnJump, for example, is
    // called for started, performed and canceled alike, and has to tell them apart by the context
    // it is given.
    action->started.AddListener(call, instance);
    action->performed.AddListener(call, instance);
    action->canceled.AddListener(call, instance);
}

// Listeners are removed by receiver and not by callable, since two lambdas cannot be compared. The
// pointer serves only as an identity, hence the void type. It must be the same address Subscribe
// was given: an object that implements both receiver interfaces can have a different address for
// each, so the views pass the interface pointer in both directions.
void Unsubscribe(engine::InputAction* action, const void* instance) {
    if (action == nullptr) return;
    action->started.RemoveListenersOf(instance);
    action->performed.RemoveListenersOf(instance);
    action->canceled.RemoveListenersOf(instance);
}

// Scheme returns a reference, so its failure case needs an object that outlives the call. This one
// is default-constructed on first use, lasts for the rest of the run and is shared by every failed
// lookup.
const engine::InputControlScheme& NoScheme() {
    static const engine::InputControlScheme none;
    return none;
}

}  // namespace

// The view refers to a constant with static storage, so it stays valid for the whole run, with or
// without a wrapper. In the description, the part rows of a composite binding carry no reference
// to their composite: "Navigate" has three composites whose parts are all called up, down, left
// and right, and only their place after the composite's row tells them apart. Keep that order when
// adding keys.
std::string_view TorvyControls::Description() {
    return kDescription;
}

// The table for the "Player" map. It holds pointers to members instead of pointers to objects, so
// one table serves every wrapper; each use combines it with a particular wrapper through the ->*
// operator. The specialisations stand above the code that uses them because an explicit
// specialisation must be declared before a use that would instantiate the template.
template <>
const TorvyControls::MapTable<TorvyControls::IPlayerActions>&
TorvyControls::TableOf<TorvyControls::IPlayerActions>() {
    using R = IPlayerActions;
    // The braces give the map's name, the field for the map, the field for its receiver list and
    // then the actions. In the "Jump" row, FindMap stores the action called "Jump" in
    // m_Player_Jump, and AddCallbacks later subscribes OnJump to it. The name has to match an
    // action in the description's "Player" map; otherwise Required logs an error and the field
    // stays null.
    static const MapTable<R> table{
        "Player",
        &TorvyControls::m_Player,
        &TorvyControls::m_PlayerActionsCallbackInterfaces,
        {
            {"Move", &TorvyControls::m_Player_Move, &R::OnMove},
            {"Look", &TorvyControls::m_Player_Look, &R::OnLook},
            {"Attack", &TorvyControls::m_Player_Attack, &R::OnAttack},
            {"Interact", &TorvyControls::m_Player_Interact, &R::OnInteract},
            {"Crouch", &TorvyControls::m_Player_Crouch, &R::OnCrouch},
            {"Jump", &TorvyControls::m_Player_Jump, &R::OnJump},
            {"Previous", &TorvyControls::m_Player_Previous, &R::OnPrevious},
            {"Next", &TorvyControls::m_Player_Next, &R::OnNext},
            {"Sprint", &TorvyControls::m_Player_Sprint, &R::OnSprint},
        }};
    return table;
}

// The table for the "UI" map, built like the one for "Player". The receiver type is part of the
// table's type, so a row that named an operation of the other interface would not compile against
// Subscribe, which takes receiver and operation of one and the same type.
template <>
const TorvyControls::MapTable<TorvyControls::IUIActions>&
TorvyControls::TableOf<TorvyControls::IUIActions>() {
    using R = IUIActions;
    // Created on the first call and constant from then on, so the reference returned can be kept.
    // The rows are found by walking the whole list, never by position, so their order need not
    // follow the description; it only sets the order in which actions are looked up and
    // subscribed.
    static const MapTable<R> table{
        "UI",
        &TorvyControls::m_UI,
        &TorvyControls::m_UIActionsCallbackInterfaces,
        {
            {"Navigate", &TorvyControls::m_UI_Navigate, &R::OnNavigate},
            {"Submit", &TorvyControls::m_UI_Submit, &R::OnSubmit},
            {"Cancel", &TorvyControls::m_UI_Cancel, &R::OnCancel},
            {"Point", &TorvyControls::m_UI_Point, &R::OnPoint},
            {"Click", &TorvyControls::m_UI_Click, &R::OnClick},
            {"RightClick", &TorvyControls::m_UI_RightClick, &R::OnRightClick},
            {"MiddleClick", &TorvyControls::m_UI_MiddleClick, &R::OnMiddleClick},
            {"ScrollWheel", &TorvyControls::m_UI_ScrollWheel, &R::OnScrollWheel},
            {"TrackedDevicePosition", &TorvyControls::m_UI_TrackedDevicePosition,
             &R::OnTrackedDevicePosition},
            {"TrackedDeviceOrientation", &TorvyControls::m_UI_TrackedDeviceOrientation,
             &R::OnTrackedDeviceOrientation},
        }};
    return table;
}

// Fills the wrapper's fields for one map from the current asset. For "Player" it sets m_Player and
// then goes through nine actions, from m_Player_Move to m_Player_Sprint.
template <typename Receiver>
void TorvyControls::FindMap(const MapTable<Receiver>& table) {
    // The map has to be stored before the loop, because each lookup below reads it back through
    // the same field.
    this->*table.map = asset_->FindActionMap(table.name);
    for (const auto& action : table.actions) {
        // The dot binds tighter than ->*, so this reads as the member of this wrapper that
        // action.field points to. A null map is passed on as it is: Required then logs one error
        // for each action in the table and every field becomes null.
        this->*action.field = Required(this->*table.map, action.name);
    }
}

// The counterpart of FindMap: it clears the same fields and also the receiver list. It does not
// unsubscribe the receivers from the actions, so it is meant for the moment when the asset itself
// is being given up, as in Dispose.
template <typename Receiver>
void TorvyControls::ForgetMap(const MapTable<Receiver>& table) {
    // Once this is null the view's Get returns null as well. The receiver list on the next line
    // needs its parentheses, since the call to clear would otherwise bind before ->* does.
    this->*table.map = nullptr;
    (this->*table.receivers).clear();
    for (const auto& action : table.actions) this->*action.field = nullptr;
}

// The asset is made in the initialiser list because both FindMap calls in the body search it. The
// constructor parses and looks up but makes no call to enable anything; that is left to whoever
// owns the wrapper. A name missing from the description does not stop construction, it only leaves
// a null field and a logged error.
TorvyControls::TorvyControls()
    : asset_(engine::InputActionAsset::FromJson(kDescription, "TorvyControls")) {
    FindMap(TableOf<IPlayerActions>());
    FindMap(TableOf<IUIActions>());
}

// The asset is held by a shared pointer, so another holder can keep it alive after the wrapper has
// gone; releasing it would therefore not be enough to stop its actions. After Dispose this
// disables the empty replacement asset.
TorvyControls::~TorvyControls() {
    // Actions stay enabled only as long as their wrapper.
    asset_->Disable();
}

// Looks up an action and reports its absence, yet still returns null, so the name promises a log
// entry and not a valid pointer. A missing "Jump" is reported as "Player/Jump". When the map
// itself is null its name cannot be read, and the same action is reported as "?/Jump".
engine::InputAction* TorvyControls::Required(engine::InputActionMap* map, const char* name) const {
    engine::InputAction* action = map != nullptr ? map->FindAction(name) : nullptr;
    if (action == nullptr) {
        engine::Log::Error("Cannot find action \"{0}/{1}\" in \"TorvyControls\"",
                           map != nullptr ? map->Name() : std::string("?"), name);
    }
    return action;
}

// The order matters: the old asset is disabled while the wrapper still holds it, then replaced,
// and then the fields that point at its maps and actions are cleared. A second call goes through
// the same steps on the empty asset. A receiver added afterwards is put on the list, but its
// operations are not subscribed, because the action fields are null.
void TorvyControls::Dispose() {
    asset_->Disable();
    // An empty asset is used instead of null because the destructor, Scheme and a repeated Dispose
    // all call through asset_ without testing it.
    asset_ = std::make_shared<engine::InputActionAsset>();
    ForgetMap(TableOf<IPlayerActions>());
    ForgetMap(TableOf<IUIActions>());
    // The cached indices belong to the old asset's list of schemes. At -1 they make Scheme search
    // again, this time in the empty asset.
    m_KeyboardMouseSchemeIndex = m_GamepadSchemeIndex = m_TouchSchemeIndex = m_JoystickSchemeIndex =
        m_XRSchemeIndex = -1;
}

// Finds a scheme by name once and remembers where it was. The index is taken by reference so that
// the result lands in the caller's own field, and later calls go straight to the list. A search
// that yields -1 leaves the field as it was, so the next call searches, and logs, again.
const engine::InputControlScheme& TorvyControls::Scheme(int& index, const char* name) {
    if (index == -1) index = asset_->FindControlSchemeIndex(name);
    // One test covers a failed search and an index beyond the list. With the five schemes of the
    // description, 0 to 4 pass; with the empty asset that Dispose leaves, none do. The size is
    // cast to int so that the comparison stays signed.
    if (index < 0 || index >= static_cast<int>(asset_->ControlSchemes().size())) {
        engine::Log::Error("Cannot find control scheme \"{0}\" in \"TorvyControls\"", name);
        // The caller gets a default scheme instead of a failure, so the log entry is the sign that
        // the name was not found.
        return NoScheme();
    }
    // The reference leads into the asset's own list, so it should not be kept beyond a Dispose,
    // which lets go of that asset.
    return asset_->ControlSchemes()[static_cast<size_t>(index)];
}

// Each of these accessors needs an index field of its own. Scheme looks at the name only while the
// index is -1, so two names sharing a field would both return whichever scheme was asked for
// first. The names are those under "controlSchemes" in the description.
const engine::InputControlScheme& TorvyControls::KeyboardMouseScheme() {
    return Scheme(m_KeyboardMouseSchemeIndex, "Keyboard&Mouse");
}
const engine::InputControlScheme& TorvyControls::GamepadScheme() {
    return Scheme(m_GamepadSchemeIndex, "Gamepad");
}
const engine::InputControlScheme& TorvyControls::TouchScheme() {
    return Scheme(m_TouchSchemeIndex, "Touch");
}
const engine::InputControlScheme& TorvyControls::JoystickScheme() {
    return Scheme(m_JoystickSchemeIndex, "Joystick");
}
const engine::InputControlScheme& TorvyControls::XRScheme() {
    return Scheme(m_XRSchemeIndex, "XR");
}

// --- The views of the maps

template <typename Receiver>
engine::InputActionMap* TorvyControls::MapView<Receiver>::Get() const {
    // The map is read from the wrapper at each call and not stored in the view, so a view made
    // before Dispose returns null after it. The view only points to its wrapper and must not be
    // used once the wrapper is gone.
    return m_Wrapper->*TableOf<Receiver>().map;
}

// Subscribes a receiver to every action of the map, once. Null and a receiver already on the list
// are ignored; a second subscription would make each operation run twice per event. The method can
// be const because it changes the wrapper and not the view.
template <typename Receiver>
void TorvyControls::MapView<Receiver>::AddCallbacks(Receiver* instance) const {
    const MapTable<Receiver>& table = TableOf<Receiver>();
    // This has to be a reference: a plain auto would copy the list, and the receiver added below
    // would be lost with the copy.
    auto& list = m_Wrapper->*table.receivers;
    if (instance == nullptr || std::find(list.begin(), list.end(), instance) != list.end()) return;
    // The list stores the bare pointer and takes no ownership. It is the record that
    // RemoveCallbacks and SetCallbacks rely on to know who is subscribed.
    list.push_back(instance);
    for (const auto& action : table.actions) {
        // Each row adds three listeners, one per phase. A receiver of the "Player" map with its
        // nine actions thus gets 27, and one of the "UI" map with its ten gets 30, provided that
        // all the actions were found.
        Subscribe(m_Wrapper->*action.field, instance, action.operation);
    }
}

// Takes the receiver off the actions' events but leaves the list alone, so it needs a matching
// change to the list. Without one, AddCallbacks would later find the receiver still listed and
// return without subscribing it.
template <typename Receiver>
void TorvyControls::MapView<Receiver>::UnregisterCallbacks(Receiver* instance) const {
    for (const auto& action : TableOf<Receiver>().actions) {
        Unsubscribe(m_Wrapper->*action.field, instance);
    }
}

// Does nothing for a receiver that is not on the list, which includes null, since AddCallbacks
// never lists it. Erasing one entry is enough because AddCallbacks admits no duplicates.
template <typename Receiver>
void TorvyControls::MapView<Receiver>::RemoveCallbacks(Receiver* instance) const {
    auto& list = m_Wrapper->*TableOf<Receiver>().receivers;
    auto it = std::find(list.begin(), list.end(), instance);
    if (it == list.end()) return;
    list.erase(it);
    // The erase has made the iterator invalid, so the call uses the pointer that was passed in.
    UnregisterCallbacks(instance);
}

// Makes the given receiver the only one. With A and B subscribed, passing B removes both and then
// adds B afresh, which leaves it with a single set of listeners. Passing null removes everyone and
// adds nobody, because AddCallbacks ignores null.
template <typename Receiver>
void TorvyControls::MapView<Receiver>::SetCallbacks(Receiver* instance) const {
    auto& list = m_Wrapper->*TableOf<Receiver>().receivers;
    // UnregisterCallbacks does not touch the list, so the loop can walk it meanwhile.
    // RemoveCallbacks would erase entries from under the loop.
    for (Receiver* registered : list) UnregisterCallbacks(registered);
    // The list must be empty before the next call; if the receiver were still on it, AddCallbacks
    // would take it for subscribed and return early, after its listeners had just been removed.
    list.clear();
    AddCallbacks(instance);
}

// The bodies of the view's methods are in this source file, so other files can link only against
// the instantiations made here. These lines have to stay below those bodies, because an explicit
// instantiation covers only the members defined by that point.
template class TorvyControls::MapView<TorvyControls::IPlayerActions>;
// A further map would need such a line too, along with its own table, its fields and receiver
// interface, and the FindMap and ForgetMap calls in the constructor and in Dispose.
template class TorvyControls::MapView<TorvyControls::IUIActions>;
