import QtQuick
import QtQuick.Controls.Basic

// Assigns contexts to a task, plainly or in one of the roles R, A, C and I.
// Each click toggles one assignment in the database through the context model.
ThemedPanel {
    id: root
    width: 250
    height: 386

    property string role: ""
    readonly property var roles: ["", "R", "A", "C", "I"]
    readonly property var roleNames: [qsTr("Context"), qsTr("Responsible"), qsTr("Accountable"),
                                      qsTr("Consulted"), qsTr("Informed")]
    readonly property var contexts: (typeof contextModel === "object" && contextModel !== null) ? contextModel : null

    function onPresetValuesCompleted() {
        role = (typeof qtInputContextType === "string") ? qtInputContextType : "";
    }

    function toggle(row, uid) {
        if (root.contexts === null)
            return;
        root.contexts.switchSelectionOnItem(row);
        QtHandler.contextAssignmentChanged(uid);
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 7
        color: root.theme.window
        border.color: qtWindowGotFocus == "1" ? root.theme.highlight : root.hint

        Row {
            id: roleBar
            x: 10
            y: 10
            spacing: 3
            Repeater {
                model: root.roles
                Rectangle {
                    objectName: "role" + index
                    width: index === 0 ? 74 : 36
                    height: 24
                    radius: 5
                    color: root.role === modelData ? root.theme.highlight : root.theme.button
                    border.color: root.line
                    Text {
                        objectName: "roleCaption" + index
                        anchors.centerIn: parent
                        text: index === 0 ? root.roleNames[0] : modelData
                        font.pixelSize: 12
                        font.bold: index > 0
                        color: root.role === modelData ? root.theme.highlightedText : root.theme.buttonText
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            root.role = modelData;
                            QtHandler.setContextModelNeedsRefreshWithType(modelData);
                        }
                    }
                }
            }
        }

        Text {
            id: roleCaption
            objectName: "roleName"
            anchors { left: parent.left; top: roleBar.bottom; leftMargin: 12; topMargin: 5 }
            text: root.roleNames[Math.max(0, root.roles.indexOf(root.role))]
            font.pixelSize: 11
            color: root.theme.windowText
        }

        // No text entry here: a picker never becomes the active window, so typing cannot reach it.
        Rectangle {
            anchors { left: parent.left; right: parent.right; top: roleCaption.bottom; bottom: parent.bottom; margins: 10; topMargin: 4 }
            radius: 4
            color: root.theme.base
            border.color: root.line
            clip: true

            ListView {
                id: list
                objectName: "contextList"
                anchors.fill: parent
                anchors.margins: 1
                model: root.contexts !== null ? root.contexts : 0
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    readonly property bool checked: isSelected === true || isSelected == 1 || isSelected === "1"
                    width: ListView.view ? ListView.view.width : 0
                    height: 24
                    color: rowArea.containsMouse ? root.hover : "transparent"
                    Rectangle {
                        id: mark
                        objectName: "contextMark" + index
                        // Sub-contexts step in under their parents as in the library.
                        x: 8 + (level > 0 ? level : 0) * 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        radius: 3
                        border.color: root.hint
                        color: parent.checked ? root.theme.highlight : root.theme.base
                        Text {
                            anchors.centerIn: parent
                            text: "\u2713"
                            font.pixelSize: 11
                            color: root.theme.highlightedText
                            visible: mark.parent.checked
                        }
                    }
                    Text {
                        objectName: "contextName" + index
                        anchors { left: mark.right; leftMargin: 8; right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                        text: subject
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: root.theme.text
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.toggle(index, uid)
                    }
                }
            }

            Text {
                anchors.centerIn: parent
                visible: list.count === 0
                text: qsTr("No contexts")
                font.pixelSize: 12
                color: Qt.rgba(root.theme.text.r, root.theme.text.g, root.theme.text.b, 0.6)
            }
        }
    }
}
