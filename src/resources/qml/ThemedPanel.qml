import QtQuick

// The root of every panel: the panel follows the desktop's palette, light or dark, as the
// other windows do. Its grounds and texts take the theme's colours (theme, hint, line,
// hover), and its controls the theme's palette, each state from the theme's own group.
// A ground the panel paints in a colour of its own (a status, a badge) takes black or white
// text by that ground's luminance (inkOn).
Item {
    readonly property SystemPalette theme: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property SystemPalette themeInactive: SystemPalette { colorGroup: SystemPalette.Inactive }
    readonly property SystemPalette themeDisabled: SystemPalette { colorGroup: SystemPalette.Disabled }

    // Hints and lines: the text's colour, weaker.
    readonly property color hint: Qt.rgba(theme.windowText.r, theme.windowText.g, theme.windowText.b, 0.6)
    readonly property color line: Qt.rgba(theme.windowText.r, theme.windowText.g, theme.windowText.b, 0.3)
    // A row or choice under the pointer: the selection's colour, faint.
    readonly property color hover: Qt.rgba(theme.highlight.r, theme.highlight.g, theme.highlight.b, 0.2)

    // Black or white, whichever has the more contrast with the ground (WCAG's measure, as
    // the widgets choose the ink of their own grounds).
    function inkOn(ground) {
        var c = Qt.color(ground);
        var linear = function(v) { return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
        var luminance = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
        return 1.05 / (luminance + 0.05) > (luminance + 0.05) / 0.05 ? "#ffffff" : "#000000";
    }

    // The theme has no tool tip colours of its own here: tips take those of a field.
    palette {
        active {
            window: theme.window; windowText: theme.windowText; base: theme.base; alternateBase: theme.alternateBase
            text: theme.text; button: theme.button; buttonText: theme.buttonText; highlight: theme.highlight
            highlightedText: theme.highlightedText; light: theme.light; midlight: theme.midlight; mid: theme.mid
            dark: theme.dark; shadow: theme.shadow; placeholderText: theme.placeholderText
            toolTipBase: theme.base; toolTipText: theme.text
        }
        inactive {
            window: themeInactive.window; windowText: themeInactive.windowText; base: themeInactive.base
            alternateBase: themeInactive.alternateBase; text: themeInactive.text; button: themeInactive.button
            buttonText: themeInactive.buttonText; highlight: themeInactive.highlight
            highlightedText: themeInactive.highlightedText; light: themeInactive.light; midlight: themeInactive.midlight
            mid: themeInactive.mid; dark: themeInactive.dark; shadow: themeInactive.shadow
            placeholderText: themeInactive.placeholderText; toolTipBase: themeInactive.base; toolTipText: themeInactive.text
        }
        disabled {
            window: themeDisabled.window; windowText: themeDisabled.windowText; base: themeDisabled.base
            alternateBase: themeDisabled.alternateBase; text: themeDisabled.text; button: themeDisabled.button
            buttonText: themeDisabled.buttonText; highlight: themeDisabled.highlight
            highlightedText: themeDisabled.highlightedText; light: themeDisabled.light; midlight: themeDisabled.midlight
            mid: themeDisabled.mid; dark: themeDisabled.dark; shadow: themeDisabled.shadow
            placeholderText: themeDisabled.placeholderText; toolTipBase: themeDisabled.base; toolTipText: themeDisabled.text
        }
    }
}
