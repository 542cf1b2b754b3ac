// Nestwork model/templates.js: the built-in plans, as ASCII trees the model reads when one is picked.
Planner.part('templates', [], function () {
  'use strict';

  var templates = [
    {
      id: 'next-app',
      name: 'Next.js app',
      summary: 'App Router with TypeScript, route groups, API route, components, lib and tests',
      text: `next-app/
├── app/
│   ├── (marketing)/
│   │   ├── layout.tsx
│   │   └── page.tsx
│   ├── api/
│   │   └── health/
│   │       └── route.ts
│   ├── globals.css
│   ├── layout.tsx
│   └── page.tsx
├── components/
│   ├── site-header.tsx
│   └── ui/
│       └── button.tsx
├── lib/
│   ├── db.ts
│   └── utils.ts
├── public/
│   └── favicon.ico
├── tests/
│   └── app.test.tsx
├── next.config.ts
├── package.json
├── tsconfig.json
└── README.md`
    },
    {
      id: 'android-app',
      name: 'Android app',
      summary: 'Kotlin with Jetpack Compose, Gradle Kotlin DSL and a version catalog',
      text: `android-app/
├── app/
│   ├── src/
│   │   ├── main/
│   │   │   ├── java/
│   │   │   │   └── com/
│   │   │   │       └── example/
│   │   │   │           └── app/
│   │   │   │               ├── MainActivity.kt
│   │   │   │               ├── data/
│   │   │   │               │   └── Repository.kt
│   │   │   │               └── ui/
│   │   │   │                   ├── theme/
│   │   │   │                   │   ├── Color.kt
│   │   │   │                   │   ├── Theme.kt
│   │   │   │                   │   └── Type.kt
│   │   │   │                   └── HomeScreen.kt
│   │   │   ├── res/
│   │   │   │   ├── values/
│   │   │   │   │   ├── strings.xml
│   │   │   │   │   └── themes.xml
│   │   │   │   └── mipmap-anydpi-v26/
│   │   │   │       └── ic_launcher.xml
│   │   │   └── AndroidManifest.xml
│   │   └── test/
│   │       └── java/
│   │           └── com/
│   │               └── example/
│   │                   └── app/
│   │                       └── ExampleUnitTest.kt
│   ├── build.gradle.kts
│   └── proguard-rules.pro
├── gradle/
│   └── libs.versions.toml
├── build.gradle.kts
├── settings.gradle.kts
├── gradlew
└── README.md`
    },
    {
      id: 'monorepo',
      name: 'pnpm monorepo',
      summary: 'apps and packages with Turborepo, shared config, Prisma and GitHub Actions',
      text: `monorepo/
├── apps/
│   ├── web/
│   │   ├── app/
│   │   │   ├── layout.tsx
│   │   │   └── page.tsx
│   │   ├── next.config.ts
│   │   ├── package.json
│   │   └── tsconfig.json
│   └── api/
│       ├── src/
│       │   ├── routes/
│       │   │   └── users.ts
│       │   └── index.ts
│       ├── package.json
│       └── tsconfig.json
├── packages/
│   ├── ui/
│   │   ├── src/
│   │   │   ├── button.tsx
│   │   │   └── index.ts
│   │   └── package.json
│   ├── config/
│   │   ├── eslint.js
│   │   ├── package.json
│   │   └── tsconfig.base.json
│   └── db/
│       ├── prisma/
│       │   └── schema.prisma
│       ├── src/
│       │   └── client.ts
│       └── package.json
├── .github/
│   └── workflows/
│       └── ci.yml
├── package.json
├── pnpm-workspace.yaml
├── turbo.json
├── tsconfig.json
└── README.md`
    },
    {
      id: 'sample',
      name: 'Sample project',
      summary: 'The small demo tree the planner opens with',
      text: `my-project/
├── src/
│   ├── app/
│   │   ├── layout.tsx
│   │   └── page.tsx
│   ├── components/
│   │   ├── nestwork-tree.tsx
│   │   └── toolbar.tsx
│   └── lib/
│       └── tree-model.ts
├── public/
│   └── favicon.svg
├── package.json
└── README.md`
    }
  ];

  globalThis.Templates = templates;
  return templates;
});
