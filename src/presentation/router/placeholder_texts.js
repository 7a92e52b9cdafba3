.pragma library

// Texts of the placeholder pages, which stand until each page's feature is built; unknown
// languages fall back to English.

var texts = {
    "en": {
        pageInPreparation: "This screen is being prepared and will appear here soon."
    },
    "ru": {
        pageInPreparation: "Этот экран готовится и скоро появится здесь."
    },
    "uz": {
        pageInPreparation: "Bu ekran tayyorlanmoqda va tez orada shu yerda paydo boʻladi."
    }
}

var routeTitles = {
    "en": {
        SplashRoute: "Kelvu", LoginFormRoute: "Sign in", SignUpFormRoute: "Sign up",
        SyncSuccessRoute: "Data downloaded", LocalAuthRoute: "Passcode lock",
        NoConnectionRoute: "Working area", TerminalRoute: "Terminal", CategoriesRoute: "Categories",
        ProductsRoute: "Products", SettingsMobileRoute: "Settings", SyncDataRoute: "Downloading data",
        SessionsRoute: "Shifts", OrdersListRoute2: "Orders", SettingsRoute: "Settings",
        SettingsSectionRoute: "Settings section",
        CashierLoginRoute: "Cashier login", CashierForgotPasswordRoute: "Forgot PIN"
    },
    "ru": {
        SplashRoute: "Kelvu", LoginFormRoute: "Вход", SignUpFormRoute: "Регистрация",
        SyncSuccessRoute: "Данные загружены", LocalAuthRoute: "Блокировка",
        NoConnectionRoute: "Рабочая область", TerminalRoute: "Терминал", CategoriesRoute: "Категории",
        ProductsRoute: "Товары", SettingsMobileRoute: "Настройки", SyncDataRoute: "Загрузка данных",
        SessionsRoute: "Смены", OrdersListRoute2: "Заказы", SettingsRoute: "Настройки",
        SettingsSectionRoute: "Раздел настроек",
        CashierLoginRoute: "Вход кассира", CashierForgotPasswordRoute: "Забыли PIN"
    },
    "uz": {
        SplashRoute: "Kelvu", LoginFormRoute: "Kirish", SignUpFormRoute: "Roʻyxatdan oʻtish",
        SyncSuccessRoute: "Maʼlumotlar yuklandi", LocalAuthRoute: "Qulflash",
        NoConnectionRoute: "Ish maydoni", TerminalRoute: "Terminal", CategoriesRoute: "Kategoriyalar",
        ProductsRoute: "Mahsulotlar", SettingsMobileRoute: "Sozlamalar", SyncDataRoute: "Maʼlumotlar yuklanmoqda",
        SessionsRoute: "Smenalar", OrdersListRoute2: "Buyurtmalar", SettingsRoute: "Sozlamalar",
        SettingsSectionRoute: "Sozlamalar boʻlimi",
        CashierLoginRoute: "Kassir kirishi", CashierForgotPasswordRoute: "PIN unutildi"
    }
}

function language(locale) {
    var code = String(locale || "").split(/[_-]/)[0].toLowerCase()
    return texts[code] ? code : "en"
}

function t(key, locale) {
    var table = texts[language(locale)]
    return table[key] !== undefined ? table[key] : texts["en"][key]
}

function routeTitle(name, locale) {
    var table = routeTitles[language(locale)]
    return table[name] !== undefined ? table[name] : name
}
